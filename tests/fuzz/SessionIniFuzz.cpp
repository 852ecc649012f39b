// Fuzz target for the session file reader: any bytes must parse, answer
// lookups, take writes and come back in a form that reads the same.
#include "IniDocument.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TIniDocument doc = TIniDocument::FromBytes(bytes);

    const QStringList sections = doc.SectionNames();
    for (const QString& section : sections)
        for (const QString& key : doc.KeyNames(section))
            Check(doc.Value(section, key).has_value());
    doc.Value(QStringLiteral("Load"), QStringLiteral("ConvertType"));

    // A written key reads back as written (no surrounding blanks or quotes
    // in the value), wherever the input put its section.
    const QString value = QStringLiteral("x|y#z \u00e9");
    doc.SetValue(QStringLiteral("Load"), QStringLiteral("SourceFile"), value);
    Check(doc.Value(QStringLiteral("load"), QStringLiteral("SOURCEFILE")) == value);

    // Serialising and reading again keeps every section and the written key.
    const TIniDocument again = TIniDocument::FromBytes(doc.ToBytes());
    Check(again.Value(QStringLiteral("Load"), QStringLiteral("SourceFile")) == value);
    for (const QString& section : doc.SectionNames())
        Check(again.HasSection(section));
    return 0;
}
