// Entry point: with arguments the program runs headless, without it opens
// the main window.
#include "MainWindow.h"

#include <QApplication>
#include <QCoreApplication>

int main(int argc, char* argv[]) {
    if (argc > 1) {
        QCoreApplication app(argc, argv);
        return 0;
    }
    QApplication app(argc, argv);
    TMainForm window;
    window.show();
    app.exec();
    return 0;
}
