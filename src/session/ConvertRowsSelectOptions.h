// Which rows of the source a run converts: all, or in "Part" mode SkipRows
// leading data rows skipped and then LoadRows rows taken. Its keys are read
// with the standard reader (values up to 2,047 characters).
#pragma once

#include "DataConvertModel.h"

class TConvertRowsSelectOptions : public TDataConvertModel {
    LK_CLASS(TConvertRowsSelectOptions)
public:
    // "All" or "Part"; compared case-insensitively with "part".
    QString LoadRowsType;
    int LoadRows = 0;
    int SkipRows = 0;

    bool IsPart() const { return LoadRowsType.compare(QLatin1String("part"), Qt::CaseInsensitive) == 0; }

    void SaveToFile(const QString& fileName, const QString& section) override;
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
};
