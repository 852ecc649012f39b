// Shows an error with the collected log and system information. Sending the
// report somewhere is not part of this program yet; the dialog only shows
// it, with the details selectable for copying.
#pragma once

#include <QString>

class TErrorReportDialog {
public:
    // Modal; needs a running QApplication.
    static void Show(const QString& message, const QString& details);
};
