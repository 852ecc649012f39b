#include "ErrorReportDialog.h"

#include <QApplication>
#include <QMessageBox>

void TErrorReportDialog::Show(const QString& message, const QString& details) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Larkspan"), message, QMessageBox::Ok);
    box.setDetailedText(details);
    box.exec();
}
