#include "CommandRunner.h"

#include <QProcess>

QString RunCommand(const QString& commandLine, const QString& workingFolder) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    if (!workingFolder.isEmpty())
        process.setWorkingDirectory(workingFolder);
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commandLine});
    if (!process.waitForStarted(-1))
        return process.errorString();
    QByteArray output;
    // Read as it comes so a chatty command never blocks on a full pipe.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(-1);
        output += process.readAll();
    }
    process.waitForFinished(-1);
    output += process.readAll();
    return QString::fromLocal8Bit(output);
}
