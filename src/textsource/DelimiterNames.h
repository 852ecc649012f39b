// How a delimiter is written in session files and shown in lists: tab is
// "TAB", the space is "WHITESPACE", any other character is itself.
#pragma once

#include <QChar>
#include <QString>

inline const QString kTabDelimiterName = QStringLiteral("TAB");
inline const QString kWhitespaceDelimiterName = QStringLiteral("WHITESPACE");

// "TAB" and "WHITESPACE" (case-sensitive) or the first character; NUL for "".
QChar DelimiterFromName(const QString& name);
QString DelimiterToName(QChar delimiter);
// The first character, or NUL for an empty text.
QChar QuoteCharFromText(const QString& text);
