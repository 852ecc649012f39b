// Base of every option object of a session. Each option object saves its
// settings into one section of the session file and loads them from there,
// compares its settings with another object of its class, recomputes data
// derived from the settings (Refresh) and describes itself for the debug
// log.
//
// Saving opens the file name as given; loading first makes it absolute and
// reads with the long-value reader (values up to 307,200 characters).
#pragma once

#include "IniFile.h"
#include "Object.h"

#include <QStringList>

class TDataConvertModel : public TObject {
    LK_ABSTRACT_CLASS(TDataConvertModel)
public:
    virtual void SaveToFile(const QString& fileName, const QString& section) = 0;
    virtual void LoadFromFile(const QString& fileName, const QString& section) = 0;
    // Same settings as another object of the same class (strings compare
    // case-sensitively); an object of another class is never the same.
    virtual bool IsSame(const TDataConvertModel& other) const = 0;
    virtual void Refresh() {}
    virtual QString GetDescription() const;

    // The writer a SaveToFile uses and the reader a LoadFromFile uses.
    static TIniFile OpenForSave(const QString& fileName);
    static TIniFile OpenForLoad(const QString& fileName, int maxValueLength = TIniFile::kLongValueLength);

    // List values: items joined with "|"; on reading the whole value is
    // trimmed and split at every "|", items themselves are not trimmed.
    static QString ListToText(const QStringList& items);
    static QStringList TextToList(const QString& text);
    static QString BoolToText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
};
