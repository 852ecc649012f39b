// The product's application object. GetInstance creates the singleton on
// first use from the command line given to TApp::SetCommandLine; it answers
// null when construction failed (the failure has been reported).
#pragma once

#include "Pellworth.h"

class TLarkspan : public TPellworth {
public:
    static TLarkspan* GetInstance();

private:
    using TPellworth::TPellworth;
};
