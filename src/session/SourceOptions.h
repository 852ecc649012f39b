// Base of the source side of a session: one source (a text file) and how it
// is read. The concrete text source fills in reading, sampling and its keys;
// this base holds what a session and its sets rely on.
#pragma once

#include "DataConvertModel.h"

class TSourceOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TSourceOptions)
public:
    static constexpr const char* kSetType1To1 = "SetType1To1";
    static constexpr const char* kSetTypeNTo1 = "SetTypeNTo1";
    static constexpr const char* kSetTypeNToN = "SetTypeNToN";

    // "SetType1To1", "SetTypeNTo1" or "SetTypeNToN".
    QString SetType = QString::fromLatin1(kSetType1To1);
    bool MapColumns = false;

    // What the source is: the file or URL, or the current item of a set.
    virtual QString GetSourceText() const = 0;
    // Points the source at one file of a set.
    virtual void SetItemFile(const QString& path) = 0;
};
