// Shared helpers of the text-source tests: writing test files in any of the
// source encodings, and the whole-file reference that block reading must
// match (decode all bytes in one call, split at CR, LF and CR LF).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace testhelpers {

// `text` in the resolved encoding `encodingName`, with its byte-order mark
// first when `withBom` (no mark exists for "Ansi").
QByteArray Encode(const QString& text, const QString& encodingName, bool withBom);

// Decodes `bytes` in one call with Qt's own decoders (ICU for windows-1252),
// drops a leading U+FEFF and splits the text into lines.
QStringList WholeFileLines(const QByteArray& bytes, const QString& resolvedEncodingName);

// Every line a TBlockTextReader hands out.
QStringList BlockReaderLines(const QString& fileName, const QString& encodingName,
                             qint64 blockSize, qint64 inMemoryLimit);

// Writes `bytes` to `dir`/`name` and returns the path.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes);

// Fails the test unless block reading gives exactly the whole-file lines.
void ExpectSameLinesAsWholeFile(const QString& fileName, const QByteArray& bytes,
                                const QString& encodingName, qint64 blockSize, qint64 inMemoryLimit);

} // namespace testhelpers

// Readable QString output in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
