// Every file of a folder into the same table: before each item the source
// set points its template at that file, and the destination learns whether
// the item is the first or the last of the set (it opens the table for the
// first and closes it after the last). No keys.
#pragma once

#include "ItemMapOptions.h"

class TNTo1ItemMapOptions : public TItemMapOptions {
    LK_CLASS(TNTo1ItemMapOptions)
public:
    void SaveToFile(const QString&, const QString&) override {}
    void LoadFromFile(const QString&, const QString&) override {}
    bool IsSame(const TDataConvertModel&) const override { return true; }
    void ConfigItem(int index) override;
};
