// Block-wise line reading of text files.
#include "BlockTextReader.h"

#include "TextEncoding.h"
#include "AppError.h"
#include "Log.h"

#include <algorithm>

namespace {

constexpr char16_t kByteOrderMark = 0xFEFF;

} // namespace

TBlockTextReader::TBlockTextReader(qint64 blockSize, qint64 inMemoryLimit)
    : m_blockSize(std::max<qint64>(blockSize, 8)), m_inMemoryLimit(inMemoryLimit) {}

TBlockTextReader::~TBlockTextReader() = default;

void TBlockTextReader::Open(const QString& fileName) {
    m_fileName = fileName;
    m_bom = ReadBom(fileName);
    SetEncodingName(EncodingNames::kAutoDetect);

    m_file.close();
    m_wholeFile.clear();
    m_file.setFileName(fileName);
    if (!m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw EInOutError(QStringLiteral("Can not open file: %1, %2").arg(fileName, m_file.errorString()));
    m_fileSize = m_file.size();
    m_inMemory = m_fileSize < m_inMemoryLimit;
    if (m_inMemory) {
        m_wholeFile = m_file.readAll();
        m_fileSize = m_wholeFile.size();
    }
    m_startPosition = 0;
    m_position = 0;
    m_linesRead = 0;
    m_currentLine.clear();
    ClearBlock();
}

void TBlockTextReader::SetEncodingName(const QString& name) {
    m_encodingName = (name.isEmpty() || name == EncodingNames::kAutoDetect) ? BomToEncodingName(m_bom) : name;
    TLog::Global().Debug(QStringLiteral("BlockTextReader EncodingName ") + m_encodingName);
    m_decoder = std::make_unique<TTextDecoder>(m_encodingName);
}

void TBlockTextReader::SetStartPosition(qint64 byteOffset) {
    m_startPosition = std::clamp<qint64>(byteOffset, 0, m_fileSize);
    m_position = m_startPosition;
    ClearBlock();
}

bool TBlockTextReader::HasMore() const {
    return m_lineIndex < m_lines.size() || m_position < m_fileSize;
}

void TBlockTextReader::ReadLine() {
    while (NeedsNewBlock())
        ReadBlock();
    if (m_lineIndex < m_lines.size()) {
        const LineSpan span = m_lines[m_lineIndex++];
        m_currentLine = QString(m_blockText.constData() + span.start, span.length);
    } else {
        m_currentLine.clear();
    }
    ++m_linesRead;
}

void TBlockTextReader::Reset() {
    m_position = m_startPosition;
    m_linesRead = 0;
    m_currentLine.clear();
    ClearBlock();
}

void TBlockTextReader::ClearBlock() {
    m_blockText.clear();
    m_lines.clear();
    m_lineIndex = 0;
    m_cutInLine = false;
    m_endedWithCr = false;
    m_atTextStart = true;
}

bool TBlockTextReader::NeedsNewBlock() const {
    // The last line of a block may be incomplete, so it waits for the next.
    return m_position < m_fileSize && (m_lines.empty() || m_lineIndex + 1 >= m_lines.size());
}

QByteArrayView TBlockTextReader::ReadBytes(qint64 position, qint64 length) {
    if (m_inMemory)
        return QByteArrayView(m_wholeFile).sliced(position, length);
    m_readBuffer.resize(length);
    if (!m_file.seek(position))
        throw EInOutError(QStringLiteral("Can not read file: %1, %2").arg(m_fileName, m_file.errorString()));
    qint64 done = 0;
    while (done < length) {
        const qint64 n = m_file.read(m_readBuffer.data() + done, length - done);
        if (n <= 0)
            throw EInOutError(QStringLiteral("Can not read file: %1, %2").arg(m_fileName, m_file.errorString()));
        done += n;
    }
    return QByteArrayView(m_readBuffer);
}

void TBlockTextReader::ReadBlock() {
    const bool previousCut = m_cutInLine;
    const bool hasCarry = !m_lines.empty();
    QString carried;
    if (hasCarry) {
        const LineSpan last = m_lines.back();
        carried = QString(m_blockText.constData() + last.start, last.length);
    }
    // Free the old block before decoding the next: at most one block's bytes,
    // its text and the carried line are held at once.
    m_blockText = QString();
    m_lines.clear();

    // One byte past the proposed end tells whether the cut splits a character.
    const qint64 start = m_position;
    qint64 end = std::min(start + m_blockSize, m_fileSize);
    const QByteArrayView bytes = ReadBytes(start, std::min(end + 1, m_fileSize) - start);
    if (end < m_fileSize) {
        const qint64 cut = start + m_decoder->CharBoundary(bytes, end - start);
        if (cut > start)
            end = cut;
    }
    QString text = m_decoder->Decode(bytes.first(end - start));
    m_position = end;

    // A byte-order mark decodes to U+FEFF at the very start of the file.
    if (m_atTextStart && start == 0 && text.startsWith(QChar(kByteOrderMark)))
        text.remove(0, 1);
    m_atTextStart = false;
    bool pairCompleted = false;
    if (m_endedWithCr && text.startsWith(QLatin1Char('\n'))) {
        text.remove(0, 1); // second half of a CR LF cut by the block boundary
        pairCompleted = true;
    }
    if (!text.isEmpty()) {
        const QChar last = text.back();
        m_cutInLine = last != QLatin1Char('\n') && last != QLatin1Char('\r');
        m_endedWithCr = last == QLatin1Char('\r');
    } else if (pairCompleted) {
        m_endedWithCr = false;
    }

    if (hasCarry) {
        carried.reserve(carried.size() + 1 + text.size());
        if (!previousCut)
            carried.append(QLatin1Char('\n'));
        carried.append(text);
        m_blockText = std::move(carried);
    } else {
        m_blockText = std::move(text);
    }
    SplitBlockText();
}

void TBlockTextReader::SplitBlockText() {
    m_lines.clear();
    m_lineIndex = 0;
    const char16_t* const text = reinterpret_cast<const char16_t*>(m_blockText.constData());
    const qsizetype size = m_blockText.size();
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c != u'\n' && c != u'\r')
            continue;
        m_lines.push_back({lineStart, i - lineStart});
        if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    if (lineStart < size)
        m_lines.push_back({lineStart, size - lineStart});
}
