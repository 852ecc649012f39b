#include "Logger.h"

void TLogger::AddAppender(TLogAppender* appender) {
    m_appenders.append(appender);
}

void TLogger::RemoveAppender(TLogAppender* appender) {
    m_appenders.removeAll(appender);
}

void TLogger::Log(TLogLevel level, const QString& message) {
    QString line;
    for (TLogAppender* appender : m_appenders) {
        if (level < appender->Level())
            continue;
        if (line.isNull())
            line = LogLevel::Prefix(level) + message;
        appender->Append(line);
    }
}
