// The registry of loggers by name. Names are case-insensitive, so "Global"
// and "GLOBAL" are the same logger. Loggers live until the process ends.
#pragma once

#include "Logger.h"

class TLog {
public:
    // The logger of that name, created on first request.
    static TLogger& GetLogger(const QString& name);
    // Step tracing at debug level and errors at error level.
    static TLogger& Global() { return GetLogger(QStringLiteral("Global")); }
};
