// The source set of a one-file session: exactly one item, saved, loaded,
// compared and described through its source options.
#pragma once

#include "SourceSetOptions.h"

class T1ItemSourceSetOptions : public TSourceSetOptions {
    LK_CLASS(T1ItemSourceSetOptions)
public:
    using TSourceSetOptions::TSourceSetOptions;

    void SaveToFile(const QString& fileName, const QString& section) override;
    // Loads the source options, then reads their sample (Refresh).
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    QString GetDescription() const override;

    void AfterConvertAll(const QStringList&) override {}
    void ConfigItem(int) override {}
    int GetItemCount() const override { return 1; }
    QString GetSourceText() const override;
};
