// Process-wide switches that the application object sets at start-up and
// lower layers read: whether the program runs with its window (a download
// of a source file always happens outside graphical mode; the executor
// keeps a copy of each session only in graphical mode), and whether the
// database reader gives date and time fields as standard text.
#pragma once

bool IsGUIMode();
void SetGUIMode(bool guiMode);

bool GetUseStandardDateTimeText();
void SetUseStandardDateTimeText(bool standard);
