// Points the user's data, settings and home folders of a test process at a
// temporary folder, before anything reads them.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

inline const QString& TestHome() {
    static const QString home = [] {
        static QTemporaryDir dir;
        const QString path = dir.path();
        QDir().mkpath(path + "/data");
        QDir().mkpath(path + "/config");
        qputenv("HOME", path.toUtf8());
        qputenv("XDG_DATA_HOME", (path + "/data").toUtf8());
        qputenv("XDG_CONFIG_HOME", (path + "/config").toUtf8());
        return path;
    }();
    return home;
}
