// Base of the options that choose the items of a source set (for this
// product, the files of a folder). Its keys are saved before those of the
// set's template source. LoadFromFile ends with Refresh, which finds the
// items again.
#pragma once

#include "DataConvertModel.h"

class TSourceOptions;

class TSourceSetChoiceOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TSourceSetChoiceOptions)
public:
    virtual int GetItemCount() const = 0;
    // Points the template source at the index-th item.
    virtual void ConfigItem(TSourceOptions& source, int index) = 0;
    // The first item found; empty when there is none.
    virtual QString GetFirstItem() const = 0;
    // What the set is (the folder).
    virtual QString GetSourceText() const = 0;
    // Called after a run with the names of the items that converted well.
    virtual void AfterConvertAll(const QStringList& succeededNames) = 0;
};
