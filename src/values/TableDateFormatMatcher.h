// Date format proposals for a database table: only fields whose type in the
// table structure is a date or time type get one, suggested from the sample
// (the default format when nothing can be detected).
#pragma once

#include "DateFormatMatcher.h"

class TTableStruct;

class TTableDateFormatMatcher : public TDateFormatMatcher {
public:
    explicit TTableDateFormatMatcher(TTableStruct& tableStruct) : m_tableStruct(tableStruct) {}

    TDateFormatParser* GetParser() override;
    bool IsEnabled() const override { return true; }
    bool IsDateField(const QString& fieldName) const override;

private:
    TTableStruct& m_tableStruct;
};
