#include "MainWindow.h"

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Larkspan"));
    resize(1000, 700);
}
