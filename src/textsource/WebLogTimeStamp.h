// Recognises the time stamp that web-server logs write in brackets, such as
// 10/Oct/2000:13:55:36 -0700 (the date format "dd/mon/yyyy:hh24:mi:ss TZR").
// The text reader quotes such a bracketed item so it stays one value.
#pragma once

#include <QString>

inline const QString kWebLogTimeStampFormat = QStringLiteral("dd/mon/yyyy:hh24:mi:ss TZR");

// True when the value, trimmed, upper-cased and with one level of double and
// then single quotes removed, has the web-log time-stamp layout. This is the
// first row of the date-format table, so a value that matches it is always
// named by that format.
bool IsWebLogTimeStamp(const QString& value);
