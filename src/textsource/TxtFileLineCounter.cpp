// Line counting by line-feed bytes or units.
#include "TxtFileLineCounter.h"

#include "TextEncoding.h"
#include "AppError.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace {

qint64 CountBytes(const char* data, qint64 size) {
    qint64 count = 0;
    const char* p = data;
    const char* const end = data + size;
    while ((p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr) {
        ++count;
        ++p;
    }
    return count;
}

qint64 CountUnits(const char* data, qint64 size, char first, char second) {
    qint64 count = 0;
    for (qint64 i = 0; i + 1 < size; i += 2)
        count += (data[i] == first && data[i + 1] == second);
    return count;
}

} // namespace

qint64 TTxtFileLineCounter::CountLines(const QString& fileName) {
    return TTxtFileLineCounter(fileName).Count();
}

qint64 TTxtFileLineCounter::Count() const {
    QString encoding;
    try {
        encoding = DetectFileEncoding(m_fileName);
    } catch (const EInOutError&) {
        return 0;
    }
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return 0;

    const bool littleEndian = encoding == EncodingNames::kUnicode;
    const bool bigEndian = encoding == EncodingNames::kUnicodeBigEndian;
    const char unitFirst = littleEndian ? '\n' : '\0';
    const char unitSecond = littleEndian ? '\0' : '\n';

    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    qint64 lines = 0;
    qint64 total = 0;
    char tail[2] = {0, 0}; // the file's last two bytes, across chunks
    for (;;) {
        // Chunks are filled completely (except the last), so two-byte units
        // stay at even offsets within each chunk.
        qint64 filled = 0;
        while (filled < kChunkSize) {
            const qint64 n = file.read(buffer.data() + filled, kChunkSize - filled);
            if (n <= 0)
                break;
            filled += n;
        }
        if (filled == 0)
            break;
        const char* data = buffer.constData();
        lines += (littleEndian || bigEndian) ? CountUnits(data, filled, unitFirst, unitSecond)
                                             : CountBytes(data, filled);
        if (filled >= 2) {
            tail[0] = data[filled - 2];
            tail[1] = data[filled - 1];
        } else {
            tail[0] = tail[1];
            tail[1] = data[0];
        }
        total += filled;
        if (filled < kChunkSize)
            break;
    }
    if (total == 0)
        return 0;

    // A last line without a line feed still counts.
    if (littleEndian || bigEndian) {
        if (!(total >= 2 && tail[0] == unitFirst && tail[1] == unitSecond))
            ++lines;
    } else {
        const bool endsWithLf = tail[1] == '\n';
        const bool endsWithUtf16Lf = total >= 2 && tail[0] == '\n' && tail[1] == '\0';
        const bool singleNul = total == 1 && tail[1] == '\0';
        if (!endsWithLf && !endsWithUtf16Lf && !singleNul)
            ++lines;
    }
    return lines;
}
