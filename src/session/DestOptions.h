// Base of the destination side of a session: the target of one item and how
// rows are written to it. The concrete table destination fills in its keys
// and writers; this base holds what a session and its item maps rely on.
#pragma once

#include "DataConvertModel.h"

class TDestOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TDestOptions)
public:
    // Where the current item stands in a set; all false for one item.
    bool IsSetItem = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;

    // What the destination is (the table); empty while none is chosen.
    virtual QString GetDestText() const = 0;
};
