// Date format proposals for a file destination: every field may hold dates,
// and a column is proposed a format only when its last sampled value is a
// date (not a spreadsheet serial, not a bare year and month).
#pragma once

#include "DateFormatMatcher.h"

class TTableStruct;

class TFileDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TFileDateFormatMatcher(TTableStruct& tableStruct) : m_tableStruct(tableStruct) {}

    TDateFormatParser* GetParser() override;
    QString MatchColumnFormat(int column, const TSampleRows& rows) override;
    bool IsEnabled() const override { return true; }
    bool IsDateField(const QString&) const override { return true; }

private:
    TTableStruct& m_tableStruct;
};
