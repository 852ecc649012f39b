// The "system ANSI code page" of the program: one byte-oriented legacy
// encoding used for files that carry no byte-order mark and are read or
// written as "Ansi". It is the setting "AnsiCodePage" (default
// windows-1252) of the per-user configuration. windows-1252 is decoded
// by a table of our own, so it works even when Qt was built without ICU;
// other code pages go through QStringDecoder/QStringEncoder.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>

#include <optional>

inline const QString kDefaultAnsiCodePage = QStringLiteral("windows-1252");

// The code page in force: the override of SetAnsiCodePageName when one was
// made, else the setting, else windows-1252.
QString AnsiCodePageName();
// Overrides the setting for this process (an empty name drops the override).
void SetAnsiCodePageName(const QString& name);

// Decodes bytes of one ANSI code page. Keeps state between calls only for
// multi-byte code pages, so a block cut inside a character still decodes.
class TAnsiDecoder {
public:
    explicit TAnsiDecoder(const QString& codePageName = AnsiCodePageName());

    QString Decode(QByteArrayView bytes);
    void Reset();

private:
    std::optional<QStringDecoder> m_qtDecoder; // empty: the windows-1252 table
};

// Encodes text into the ANSI code page in force; characters it cannot hold
// become '?'.
QByteArray EncodeAnsi(const QString& text, const QString& codePageName = AnsiCodePageName());
