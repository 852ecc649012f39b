// Runs a shell command line ("/bin/sh -c" + command) in a working folder
// and returns everything it printed, standard output and error joined in
// the order they came, once the process has ended. Running the given
// command is the purpose, so the caller decides what it may be.
#pragma once

#include <QString>

// An empty working folder keeps the current one. A command that cannot be
// started returns the reason as its output.
QString RunCommand(const QString& commandLine, const QString& workingFolder);
