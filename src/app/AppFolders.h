// Where the program keeps its files for the current user:
//  - a data folder per name under the user's data location
//    ($XDG_DATA_HOME, usually ~/.local/share) + name + "/"; the product's is
//    GetAppDataFolder("Larkspan") (config.ini, session dumps);
//  - the exception log "exception.log" in the data folder of the
//    executable's own name;
//  - the documents folder, base of sessions saved under a bare name.
#pragma once

#include <QString>

namespace AppFolders {
constexpr const char* kProductName = "Larkspan";
}

// Created when missing; ends with "/". Raises "Cannot create " + the path
// in double quotes when the folder cannot be made.
QString GetAppDataFolder(const QString& name);
QString GetExceptionLogFile(const QString& name);
// The data folder name of the exception log for an executable name: the
// name itself, except that the shipped executable ("larkspan", spelled in
// any case) logs to the product's folder, as it does where file names
// ignore case.
QString ExceptionLogFolderName(const QString& appName);
// No trailing separator.
QString GetDocumentsFolder();
