// Per-user settings kept under Windows-style registry key paths
// ("Software\Corvane\Larkspan\FileSessionList"). On this platform a key path
// maps to QSettings: the part after "Software\" names the organisation and
// the application, the rest is a settings group. Values are strings or raw
// bytes, as the program stores them.
#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <memory>

class TRegistryKey {
public:
    // "Software\Corvane\Larkspan\Sub" -> organisation "Corvane",
    // application "Larkspan", group "Sub".
    explicit TRegistryKey(const QString& keyPath);

    QString KeyPath() const { return m_keyPath; }

    void WriteString(const QString& name, const QString& value);
    // A missing value is created empty (as the program's registry reader
    // does) and read as empty.
    QString ReadString(const QString& name);
    void WriteBinary(const QString& name, const QByteArray& value);
    QByteArray ReadBinary(const QString& name) const;
    bool ValueExists(const QString& name) const;
    QStringList ValueNames() const;
    void DeleteValue(const QString& name);

private:
    QString m_keyPath;
    QString m_group;
    std::unique_ptr<QSettings> m_settings;
};
