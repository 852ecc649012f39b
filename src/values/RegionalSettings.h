// The user's regional conventions that value recognition depends on: the
// decimal separator, the AM/PM designators and the month names. They come
// from a QLocale (the system one by default); the decimal separator can be
// overridden by the setting "DecimalSeparator" of the program's settings,
// for users whose files follow another convention than their desktop.
#pragma once

#include <QChar>
#include <QLocale>
#include <QSettings>
#include <QString>
#include <QStringList>

class TRegionalSettings {
public:
    // Conventions of the given locale, without any override.
    static TRegionalSettings FromLocale(const QLocale& locale);
    // The system locale's conventions with the user's override applied.
    static TRegionalSettings Current();

    // Replaces the decimal separator when settings hold a non-empty
    // "DecimalSeparator" value (its first character is taken).
    void ApplyOverrides(const QSettings& settings);

    QChar DecimalSeparator = QLatin1Char('.');
    QString AmDesignator = QStringLiteral("AM");
    QString PmDesignator = QStringLiteral("PM");
    QStringList ShortMonthNames; // twelve names, January first
    QStringList LongMonthNames;  // twelve names, January first
};
