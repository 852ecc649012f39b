// Appender that keeps recent lines in memory, for the log text offered with
// an error report and for the errors shown after a run. With a cap, the size
// is checked only on every 1001st append, so a long run does not join the
// whole text for every line; the text may therefore grow past the cap
// between checks, and after a check it starts with "......" and may begin in
// the middle of a line.
#pragma once

#include "LogAppender.h"

#include <QStringList>

class TMemoryLogAppender : public TLogAppender {
public:
    static constexpr int kChecksEvery = 1000;

    void Append(const QString& text) override;

    // All lines, each followed by CR LF.
    QString GetText() const;
    void Clear();

    const QStringList& Lines() const { return m_lines; }
    // Characters; 0 means unlimited.
    int MaxLength() const { return m_maxLength; }
    void SetMaxLength(int maxLength) { m_maxLength = maxLength; }
    int AppendCount() const { return m_appendCount; }

private:
    QStringList m_lines;
    int m_maxLength = 0;
    int m_appendCount = 0;
};
