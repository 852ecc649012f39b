#include "AppSwitches.h"

#include <atomic>

namespace {
// Read from the update-check thread as well as the main thread.
std::atomic<bool> g_guiMode = false;
std::atomic<bool> g_useStandardDateTimeText = false;
} // namespace

bool IsGUIMode() {
    return g_guiMode;
}

void SetGUIMode(bool guiMode) {
    g_guiMode = guiMode;
}

bool GetUseStandardDateTimeText() {
    return g_useStandardDateTimeText;
}

void SetUseStandardDateTimeText(bool standard) {
    g_useStandardDateTimeText = standard;
}
