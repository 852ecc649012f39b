// The destination set of this product's sessions: one table, saved,
// loaded, compared and described through its destination options.
#pragma once

#include "DestSetOptions.h"

class T1ItemDestSetOptions : public TDestSetOptions {
    LK_CLASS(T1ItemDestSetOptions)
public:
    using TDestSetOptions::TDestSetOptions;

    void SaveToFile(const QString& fileName, const QString& section) override;
    // Loads the destination options, then refreshes them: for a table
    // destination that prepares the target table's structure.
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    QString GetDescription() const override;

    void SetSourceItems(const QStringList&) override {}
    QString GetDestText() const override;
};
