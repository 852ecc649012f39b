// Program entry: module start-up, the application object, its run, exit 0.
// With any argument the program runs without a window; without, it shows
// the main window. The exit code is 0 whatever happened: a command-line run
// reports through its log.
#include "AppModules.h"
#include "Larkspan.h"

#include <QStringList>

int main(int argc, char* argv[]) {
    InitializeModules();
    QStringList commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine.append(QString::fromLocal8Bit(argv[i]));
    TApp::SetCommandLine(commandLine);
    if (TLarkspan* app = TLarkspan::GetInstance())
        app->Run(); // frees the application object at its end
    FinalizeModules();
    return 0;
}
