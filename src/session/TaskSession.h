// Base of sessions: the session file (empty for a new session), the recent
// list it is added to on every save and load, and the file-dialog filter,
// default extension and section taken from its type's file setting.
#pragma once

#include "MruList.h"
#include "Object.h"
#include "SessionFileSetting.h"

#include <memory>

class TTaskSession : public TObject {
public:
    static constexpr const char* kRegistryRoot = "Software\\Corvane\\Larkspan\\";
    static constexpr const char* kDefaultSection = "Convert";

    TMruList MruList;
    QString Filter;
    QString DefaultExt;
    QString SectionName;
    QString FileName;

    virtual void SaveToFile(const QString& fileName) = 0;
    virtual void LoadFromFile(const QString& fileName) = 0;
    virtual bool IsSame(const TTaskSession& other) const = 0;
    virtual void SaveModels(const QString& fileName) = 0;
    virtual bool IsBlank() const = 0;
    virtual std::unique_ptr<TTaskSession> NewSession() const = 0;
    virtual QString GetDescription() const = 0;

    void ApplyFileSetting(const TSessionFileSetting& setting);
    // True for a session never saved, or one whose settings differ from its
    // file's.
    bool IsChanged() const;
    // The file when there is one, else the description.
    QString GetName() const;
};
