// The text of an INI file held as its lines, read and changed the way the
// Windows profile API does it, so files exchanged with Windows tools keep
// their layout:
//  - section and key names compare case-insensitively;
//  - a value is read without surrounding blanks, and one pair of enclosing
//    double or single quotes is removed;
//  - writing a key that exists replaces that line in place; a new key goes
//    after the last non-blank line of its section; a new section goes at the
//    end of the file; every other line is kept exactly as it was;
//  - the first of duplicate sections or keys wins.
// Bytes are the ANSI code page unless the file starts with a UTF-16 LE or a
// UTF-8 byte-order mark; a rewritten file keeps its encoding and uses CR LF.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class TIniDocument {
public:
    enum class TEncoding { Ansi, Utf8Bom, Utf16LeBom };

    TIniDocument() = default;
    static TIniDocument FromBytes(const QByteArray& bytes);
    QByteArray ToBytes() const;

    // The value as the profile API returns it; nullopt when the key is
    // missing.
    std::optional<QString> Value(const QString& section, const QString& key) const;
    void SetValue(const QString& section, const QString& key, const QString& value);
    void RemoveKey(const QString& section, const QString& key);
    void RemoveSection(const QString& section);

    bool HasSection(const QString& section) const;
    QStringList SectionNames() const;
    QStringList KeyNames(const QString& section) const;

    TEncoding Encoding() const { return m_encoding; }
    const QStringList& Lines() const { return m_lines; }

    // What a read returns for a raw value text.
    static QString CleanValue(const QString& raw);

private:
    struct TSectionRange {
        int header = -1; // line of "[name]"
        int end = -1;    // one past the section's last line
    };
    std::optional<TSectionRange> FindSection(const QString& section) const;
    int FindKeyLine(const TSectionRange& range, const QString& key) const;

    QStringList m_lines;
    TEncoding m_encoding = TEncoding::Ansi;
};
