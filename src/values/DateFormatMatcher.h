// Proposes the date format of one destination field from the sample rows of
// the source column mapped to it. The base matcher is disabled; the file and
// table matchers below answer for a table structure.
#pragma once

#include "SampleRows.h"

#include <QString>

class TDateFormatParser;

class TDateFormatMatcher {
public:
    explicit TDateFormatMatcher(TDateFormatParser* parser = nullptr) : m_parser(parser) {}
    virtual ~TDateFormatMatcher() = default;

    virtual TDateFormatParser* GetParser() { return m_parser; }
    // The parser's suggestion for the column.
    virtual QString MatchColumnFormat(int column, const TSampleRows& rows);
    virtual bool IsEnabled() const { return false; }
    virtual bool IsDateField(const QString& fieldName) const { return false; }

    // The empty text unless the matcher is enabled, the field is a date field
    // and a parser exists; otherwise MatchColumnFormat.
    QString GetDateFormat(const QString& fieldName, int column, const TSampleRows& rows);

private:
    TDateFormatParser* m_parser;
};
