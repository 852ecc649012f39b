// This product's registrations: ".ldr" sessions load one text file into a
// table ("TxtToTable"), ".ldm" sessions every file of a folder
// ("TxtSetToTable"); text sources and table destinations name the classes
// that implement their options, pages and controllers.
#pragma once

#include "ConvertSessionObjectFactory.h"

class TPellworthSessionObjectFactory : public TConvertSessionObjectFactory {
public:
    TPellworthSessionObjectFactory();

protected:
    void RegisterExtensions() override;
    void RegisterFileSettings() override;
    void RegisterClasses() override;
};
