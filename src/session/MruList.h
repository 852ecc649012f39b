// A recent-file list kept under a registry key: the newest name first, no
// duplicates (names compare case-insensitively, as Windows paths do), at
// most MaxSize entries. Stored as one value "Items".
#pragma once

#include <QString>
#include <QStringList>

class TMruList {
public:
    static constexpr int kDefaultMaxSize = 10;

    TMruList() = default;
    explicit TMruList(const QString& keyPath) : m_keyPath(keyPath) {}

    QString KeyPath() const { return m_keyPath; }
    void SetKeyPath(const QString& keyPath) { m_keyPath = keyPath; }
    bool IsBound() const { return !m_keyPath.isEmpty(); }

    QStringList Items() const;
    // Moves or adds the name to the front; does nothing while unbound.
    void AddString(const QString& name);

private:
    QString m_keyPath;
    int m_maxSize = kDefaultMaxSize;
};
