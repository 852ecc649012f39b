// What runs before the application object exists and after it is gone:
// the debug memory log on the global logger, the ANSI code page setting and
// the class registrations of the product's layers.
#pragma once

// The registry value under "Software\Corvane\Larkspan" that overrides the
// ANSI code page (default windows-1252).
constexpr const char* kAnsiCodePageValue = "AnsiCodePage";

void InitializeModules();
void FinalizeModules();
