// Counts the physical lines of a text file without decoding it: line feeds
// (one byte, or the UTF-16 unit in the file's byte order) plus a last line
// that has none. CR alone does not end a line here. Reads 64 MiB at a time.
#pragma once

#include <QString>

class TTxtFileLineCounter {
public:
    static constexpr qint64 kChunkSize = 67108864; // 64 MiB

    explicit TTxtFileLineCounter(const QString& fileName) : m_fileName(fileName) {}

    static qint64 CountLines(const QString& fileName);

    // 0 when the file cannot be opened.
    qint64 Count() const;

    const QString& FileName() const { return m_fileName; }

private:
    QString m_fileName;
};
