// Fuzz target for the session file reader. Any bytes must parse, answer
// lookups, take writes and come back in a form that reads the same; and the
// same bytes as a session file (".ldr" and ".ldm") must load or fail with a
// message, never crash. The option classes of the text source and table are
// the test stand-ins.
#include "../session/SessionTestDoubles.h"
#include "AppError.h"
#include "ConvertSession.h"
#include "IniDocument.h"
#include "PellworthSessionObjectFactory.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition) {
    if (!condition)
        std::abort();
}

void CheckDocument(const QByteArray& bytes) {
    TIniDocument doc = TIniDocument::FromBytes(bytes);
    for (const QString& section : doc.SectionNames())
        for (const QString& key : doc.KeyNames(section))
            Check(doc.Value(section, key).has_value());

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
}

void CheckSessionLoad(const QByteArray& bytes) {
    static QTemporaryDir dir;
    static TPellworthSessionObjectFactory* factory = [] {
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8()); // never the user's settings
        RegisterSessionTestDoubles();
        return new TPellworthSessionObjectFactory;
    }();
    static int round = 0;
    const QString path = dir.filePath(++round % 2 ? QStringLiteral("s.ldr") : QStringLiteral("s.ldm"));
    {
        QFile file(path);
        Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    try {
        // LoadSession without the recent list, which only records the name.
        std::unique_ptr<TConvertSession> session = factory->NewSessionForFile(path);
        session->MruList.SetKeyPath(QString());
        session->LoadFromFile(path);
    } catch (const EAppError&) {
        // an unknown conversion type: a message, as intended
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CheckDocument(bytes);
    CheckSessionLoad(bytes);
    return 0;
}
