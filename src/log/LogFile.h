// The single routine that writes a line to a log file. Every file line of
// the program (run logs, the command-line log, the exception log) has the
// form "[yyyy-mm-dd hh:mm:ss:zzz] " + text + CR LF in the ANSI code page.
// The file is opened, appended to and closed for each line, so it is
// complete after every line; one process-wide lock keeps lines whole.
#pragma once

#include <QDateTime>
#include <QString>

// "2020-06-29 20:15:58:123": a colon before the milliseconds.
QString FormatLogTime(const QDateTime& time);

// Appends one time-stamped line; does nothing for an empty file name.
// Throws EInOutError when the file cannot be opened or written.
void AppendLogLine(const QString& fileName, const QString& text);
