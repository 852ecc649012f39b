#include "MemoryLogAppender.h"

#include "LogFile.h"

#include <QDateTime>

namespace {
const QString kLineEnd = QStringLiteral("\r\n");
const QString kCutMark = QStringLiteral("......");
} // namespace

void TMemoryLogAppender::Append(const QString& text) {
    m_lines.append(FormatLogTime(QDateTime::currentDateTime()) + QLatin1Char('\t') + text);
    if (m_maxLength == 0)
        return;
    if (m_appendCount < kChecksEvery) {
        ++m_appendCount;
        return;
    }
    m_appendCount = 0;
    const QString all = GetText();
    if (all.size() <= m_maxLength)
        return;
    const QString kept = kCutMark + all.right(qMax(0, m_maxLength - int(kCutMark.size())));
    // Split only at CR LF: the text ends with one, so joining the pieces
    // again gives back exactly the kept text.
    m_lines = kept.split(kLineEnd);
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

QString TMemoryLogAppender::GetText() const {
    QString text;
    for (const QString& line : m_lines)
        text += line + kLineEnd;
    return text;
}

void TMemoryLogAppender::Clear() {
    m_lines.clear();
    m_appendCount = 0;
}
