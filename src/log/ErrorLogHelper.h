// The errors collected during a graphical run: a memory appender at error
// level on the global logger, attached while the window is up. A run shows
// what it collected afterwards; the application's exception handler clears
// it. Showing goes through a callback the user interface installs, since
// this layer has no windows.
#pragma once

#include <QString>

#include <functional>

class TMemoryLogAppender;

class TErrorLogHelper {
public:
    static constexpr int kMaxLength = 1024;
    using TShowErrors = std::function<void(const QString& errors)>;

    static void Attach();
    static void Detach();
    static TMemoryLogAppender* Appender();

    static bool HasErrors();
    static QString GetErrors();
    // Shows the collected text (when there is any) through the installed
    // callback, then clears it.
    static void ShowErrorsAndClear();
    static void ClearErrors();
    static void SetShowErrors(TShowErrors show);
};
