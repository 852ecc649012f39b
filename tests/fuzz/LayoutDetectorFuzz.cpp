// Fuzz target for the layout detector. The first byte chooses the page's
// settings (delimiter, quote, header, multi-line, start row); the rest is
// written as the file. Detection and the column-name read must finish
// without crashing; reader errors are expected answers.
#include "AppError.h"
#include "TxtReadParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    static const QString path =
        QDir::temp().filePath(QStringLiteral("larkspan_layout_fuzz_%1.txt").arg(QCoreApplication::applicationPid()));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1));
    }
    const std::uint8_t choice = data[0];
    const QChar delimiters[] = {',', ';', '\t', '|'};
    const QString encodings[] = {QStringLiteral("Auto Detect"), QStringLiteral("UTF-8"), QStringLiteral("Unicode"),
                                 QStringLiteral("Unicode Big Endian")};
    TTxtParseParams params;
    params.FileName = path;
    params.EncodingName = encodings[(choice >> 6) & 3];
    params.Delimiter = delimiters[choice & 3];
    params.QuoteChar = (choice & 4) ? QChar('"') : QChar(0);
    params.HasHeader = choice & 8;
    params.MultiLine = choice & 16;
    params.StartRow = 1 + ((choice >> 5) & 1);
    try {
        TTxtReadParser parser;
        parser.Update(params);
        params.MultiLine = !params.MultiLine;
        parser.Update(params);
    } catch (const EAppError&) {
    }
    return 0;
}
