// The error budget of one item's record loop (0 or less: no limit; 50 when
// a session file lacks the key) and the run log file (empty: none).
#pragma once

#include "DataConvertModel.h"

class TConvertMiscOptions : public TDataConvertModel {
    LK_CLASS(TConvertMiscOptions)
public:
    static constexpr int kErrorsToAllowOnReading = 50;

    int ErrorsToAllow = 0;
    QString LogFile;

    void SaveToFile(const QString& fileName, const QString& section) override;
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
};
