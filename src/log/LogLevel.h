// Log levels and the line prefix of each. A level is one byte; appenders
// pass a line when its level is at least their threshold.
#pragma once

#include <QString>

#include <cstdint>

using TLogLevel = std::uint8_t;

namespace LogLevel {
constexpr TLogLevel kDebug = 0;
constexpr TLogLevel kInfo = 1;
constexpr TLogLevel kWarn = 2;
constexpr TLogLevel kError = 3;
constexpr TLogLevel kFatal = 4;

// "[fatal]\t", "[error]\t", "[warn]\t", "[info]\t"; any other value is debug.
inline QString Prefix(TLogLevel level) {
    switch (level) {
    case kFatal: return QStringLiteral("[fatal]\t");
    case kError: return QStringLiteral("[error]\t");
    case kWarn: return QStringLiteral("[warn]\t");
    case kInfo: return QStringLiteral("[info]\t");
    default: return QStringLiteral("[debug]\t");
    }
}
} // namespace LogLevel
