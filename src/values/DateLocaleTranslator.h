// Maps the month names and AM/PM designators of the user's language to
// English, so that date parsing and the Access rewrite can assume English.
#pragma once

#include "RegionalSettings.h"

#include <QString>
#include <QStringList>

class TDateLocaleTranslator {
public:
    explicit TDateLocaleTranslator(const TRegionalSettings& settings = TRegionalSettings::Current());

    // text contains the user's AM or PM designator (an empty one never does).
    bool HasLocalAmPm(const QString& text) const;
    // The first occurrence of the AM designator becomes "AM", then the first
    // occurrence of the PM designator becomes "PM".
    QString TranslateAmPm(const QString& text) const;

    // One of the local short month names occurs in text (case-sensitive).
    bool HasLocalMonthName(const QString& text) const;
    // For each month in order, the first occurrence of its local short name
    // becomes the English one ("jan" ... "dec").
    QString ToEnglishMonths(const QString& text) const;
    // ToEnglishMonths, lower-cased, then the first occurrence of each English
    // short name becomes the month's number ("Dec" gives "12").
    QString MonthToNumber(const QString& text) const;

    const QStringList& AmPmNames() const { return m_amPmNames; }
    const QStringList& LocalMonthNames() const { return m_localMonthNames; }
    static const QStringList& EnglishMonthNames();

private:
    QStringList m_amPmNames;       // AM designator, PM designator
    QStringList m_localMonthNames; // twelve short names, January first
};
