// The debug log kept in memory for error reports, and the set of data files
// already described in it (the text reader describes each file once).
// Attach() hangs the debug memory appender on the global logger at start-up;
// Detach() takes it off and frees it at the end.
#pragma once

#include <QString>

class TMemoryLogAppender;

class TDebugHelper {
public:
    static constexpr int kMaxLength = 524288;

    static void Attach();
    static void Detach();
    // Null while not attached.
    static TMemoryLogAppender* Appender();

    static QString GetLogText();
    // Clears the log text and the described files.
    static void ClearLog();
    static void MarkDescribed(const QString& name);
    static bool IsDescribed(const QString& name);
};
