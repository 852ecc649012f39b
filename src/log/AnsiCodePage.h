// The process-wide "ANSI" code page: the single-byte code page in which the
// program writes its log files and session files, as the Windows tools these
// files are exchanged with expect. It is a setting whose default is
// windows-1252.
//
// windows-1252 is converted by a table of our own, so the result does not
// depend on whether the Qt build carries ICU; any other code page name goes
// through QStringConverter and must be known to it.
#pragma once

#include <QByteArray>
#include <QString>

class TAnsiCodePage {
public:
    static constexpr const char* kDefaultName = "windows-1252";

    // The code page now in force.
    static QString Name();
    // Sets the code page; returns false (and keeps the old one) when the
    // name is not a code page this build can convert.
    static bool SetName(const QString& name);
    static bool IsSupported(const QString& name);

    // Characters the code page cannot hold become "?", as the Windows
    // conversion does without a best-fit table.
    static QByteArray Encode(const QString& text);
    static QString Decode(const QByteArray& bytes);

    // The windows-1252 table itself, usable whatever the setting.
    static QByteArray EncodeWindows1252(const QString& text);
    static QString DecodeWindows1252(const QByteArray& bytes);
};
