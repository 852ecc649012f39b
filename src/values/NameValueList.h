// An ordered list of name=value pairs, found by name without regard to case:
// the small map used for per-field settings (field name to date format, to
// NULLIF text, to database type).
#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class TNameValueList {
public:
    int Count() const { return int(m_entries.size()); }
    bool IsEmpty() const { return m_entries.isEmpty(); }
    const QString& Name(int index) const { return m_entries.at(index).first; }
    const QString& ValueAt(int index) const { return m_entries.at(index).second; }
    void SetValueAt(int index, const QString& value) { m_entries[index].second = value; }

    // -1 when absent.
    int IndexOfName(const QString& name) const;
    bool Contains(const QString& name) const { return IndexOfName(name) >= 0; }
    // The empty text when absent.
    QString Value(const QString& name) const;
    // Replaces the value of an existing name, else appends the pair.
    void SetValue(const QString& name, const QString& value);

    QStringList Names() const;
    void Clear();

private:
    QList<QPair<QString, QString>> m_entries;
    QHash<QString, int> m_indexByName; // lower-cased name -> index
};
