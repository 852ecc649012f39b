// Appender that writes each line to a log file through AppendLogLine. An
// empty file name turns it into a sink that accepts lines and writes nothing.
#pragma once

#include "LogAppender.h"

class TFileLogAppender : public TLogAppender {
public:
    explicit TFileLogAppender(const QString& fileName) : m_fileName(fileName) {}

    void Append(const QString& text) override;
    QString FileName() const { return m_fileName; }

private:
    QString m_fileName;
};
