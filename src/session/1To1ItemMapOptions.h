// One file into one table: no keys, nothing to configure per item.
#pragma once

#include "ItemMapOptions.h"

class T1To1ItemMapOptions : public TItemMapOptions {
    LK_CLASS(T1To1ItemMapOptions)
public:
    void SaveToFile(const QString&, const QString&) override {}
    void LoadFromFile(const QString&, const QString&) override {}
    bool IsSame(const TDataConvertModel&) const override { return true; }
    void ConfigItem(int) override {}
};
