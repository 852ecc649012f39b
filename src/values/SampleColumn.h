// Tests over one column of sample rows that decide a column's field type.
// A value is skipped when it is empty or reads "N/A" in any case; a test over
// a column whose values are all skipped is false. Each walk stops at the
// first value that fails.
#pragma once

#include "SampleRows.h"

#include <QChar>

class TSampleColumn {
public:
    // Values of 256 characters or more need a long-text field.
    static constexpr int kLongTextLength = 256;

    TSampleColumn(const TSampleRows& rows, int column) : m_rows(rows), m_column(column) {}

    // Some value, skipped ones included, is kLongTextLength or longer.
    bool IsLongText() const;
    // Every value is a number in locale-independent notation: optional sign,
    // digits, a decimal point, an exponent.
    bool AllNumbers() const;
    // Every value is a 32-bit integer.
    bool AllIntegers() const;
    // Every value is a floating-point number written with decimalSeparator,
    // or a 64-bit integer.
    bool AllFloats(QChar decimalSeparator) const;

    static bool IsSkipped(const QString& value);

private:
    template <class Test>
    bool AllValues(Test test) const;

    const TSampleRows& m_rows;
    int m_column;
};
