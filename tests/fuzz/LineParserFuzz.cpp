// Fuzz target for the field splitter. The first two bytes choose the
// delimiter and the quote character; the rest is the record as UTF-8.
// Checks that parsing terminates and that values never outgrow the text.
#include "LineTextParser.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    const QChar delimiters[] = {',', ';', '\t', ' ', '|', '#', QChar(0x3000)};
    const QChar quotes[] = {'"', '\'', QChar(0), '|'};
    TLineTextParser parser;
    parser.SetDelimiter(delimiters[data[0] % std::size(delimiters)]);
    parser.SetQuoteChar(quotes[data[1] % std::size(quotes)]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    parser.SetText(text);
    parser.Parse();
    qsizetype total = 0;
    for (const QString& field : parser.Fields())
        total += field.size();
    if (total > text.size() || parser.Fields().size() > text.size() + 1)
        std::abort();
    return 0;
}
