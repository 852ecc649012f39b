// Encoding names and byte-order-mark rules for source text files.
#include "TextEncoding.h"

#include "AppError.h"

#include <QFile>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF", 3);
const QByteArray kUtf16LeBom("\xFF\xFE", 2);
const QByteArray kUtf16BeBom("\xFE\xFF", 2);

QByteArray ReadHead(const QString& fileName, qint64 count) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Can not open file: %1, %2").arg(fileName, file.errorString()));
    return file.read(count);
}

} // namespace

QStringList EncodingNames::All() {
    return {kAutoDetect, kAnsi, kUtf8, kUnicode, kUnicodeBigEndian};
}

QByteArray ReadBom(const QString& fileName) {
    const QByteArray head = ReadHead(fileName, 3);
    if (head.size() < 2)
        return {};
    if (head.startsWith(kUtf8Bom))
        return kUtf8Bom;
    if (head.startsWith(kUtf16BeBom))
        return kUtf16BeBom;
    if (head.startsWith(kUtf16LeBom))
        return kUtf16LeBom;
    return {};
}

QString BomToEncodingName(const QByteArray& bom) {
    if (bom == kUtf8Bom)
        return EncodingNames::kUtf8;
    if (bom == kUtf16LeBom)
        return EncodingNames::kUnicode;
    if (bom == kUtf16BeBom)
        return EncodingNames::kUnicodeBigEndian;
    return EncodingNames::kAnsi;
}

QString GuessEncodingWithoutBom(const QString& fileName) {
    const QByteArray head = ReadHead(fileName, 4);
    if (head.size() >= 4) {
        if (head[0] == 0 && head[2] == 0)
            return EncodingNames::kUnicodeBigEndian;
        if (head[1] == 0 && head[3] == 0)
            return EncodingNames::kUnicode;
    }
    return EncodingNames::kUtf8;
}

QString DetectFileEncoding(const QString& fileName) {
    const QByteArray bom = ReadBom(fileName);
    return bom.isEmpty() ? GuessEncodingWithoutBom(fileName) : BomToEncodingName(bom);
}
