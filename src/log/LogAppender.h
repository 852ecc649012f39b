// Base of every log destination. A logger passes a line to an appender when
// the line's level is at least the appender's threshold; the text it passes
// already carries the level prefix.
#pragma once

#include "LogLevel.h"

#include <QString>

class TLogAppender {
public:
    TLogAppender() = default;
    virtual ~TLogAppender() = default;
    TLogAppender(const TLogAppender&) = delete;
    TLogAppender& operator=(const TLogAppender&) = delete;

    virtual void Append(const QString& text) = 0;

    TLogLevel Level() const { return m_level; }
    void SetLevel(TLogLevel level) { m_level = level; }
    void SetLevelDebug() { m_level = LogLevel::kDebug; }
    void SetLevelInfo() { m_level = LogLevel::kInfo; }
    void SetLevelError() { m_level = LogLevel::kError; }

private:
    TLogLevel m_level = LogLevel::kDebug;
};
