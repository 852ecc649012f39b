// The session object factory of the converter framework. A product
// distinguishes itself only by registrations, made once at construction in
// this order: file extensions -> conversion types, per-type session file
// settings, dialogs, and per source/destination type the base names of the
// classes that implement each kind ("SourceOptions", "DestOptions", ...).
// From these the factory builds every part of a session for a
// TConvertTypeOptions; classes are created by name through TRttiUtil.
//
// The most derived product class calls RegisterAll() from its constructor.
// One factory is published per process (SetCurrent) for the option objects.
#pragma once

#include "ConvertTypeOptions.h"
#include "SessionFileSetting.h"
#include "SessionObjectFactory.h"

#include <QHash>
#include <QList>
#include <QPair>

class TSourceOptions;
class TSourceSetChoiceOptions;
class TSourceSetOptions;
class TDestOptions;
class TDestSetOptions;
class TItemMapOptions;

class TConvertSessionObjectFactory : public TSessionObjectFactory {
public:
    static TConvertSessionObjectFactory* Current();
    static void SetCurrent(TConvertSessionObjectFactory* factory);

    bool IsValidSessionFile(const QString& fileName) const override;
    std::unique_ptr<TConvertSession> LoadSession(const QString& fileName) override;
    // The empty session of the file's conversion type (from its main section,
    // else from its extension), ready for its LoadFromFile.
    std::unique_ptr<TConvertSession> NewSessionForFile(const QString& fileName);

    // Registry access.
    void RegisterExtension(const QString& extension, const QString& convertType);
    void RegisterFileSetting(const QString& convertType, const TSessionFileSetting& setting);
    void RegisterSourceClass(const QString& type, const QString& kind, const QString& classBaseName);
    void RegisterDestClass(const QString& type, const QString& kind, const QString& classBaseName);
    QString GetSourceTypeClass(const QString& type, const QString& kind) const;
    QString GetDestTypeClass(const QString& type, const QString& kind) const;
    TSessionFileSetting GetFileSetting(const QString& convertType) const;
    // Extension with its dot; empty when not registered.
    QString GetConvertTypeOfExt(const QString& extension) const;
    QStringList Extensions() const;

    static bool IsFileType(const QString& name);
    static QString SetItemsWord(const QString& setType) { return TConvertTypeOptions::SetItemsWord(setType); }

    // Session parts.
    std::unique_ptr<TConvertSession> NewSession(std::unique_ptr<TConvertTypeOptions> typeOptions);
    std::unique_ptr<TSourceOptions> NewSourceOptions(const QString& type);
    std::unique_ptr<TSourceSetChoiceOptions> NewSourceSetChoiceOptions(const QString& type);
    std::unique_ptr<TDestOptions> NewDestOptions(const QString& type);
    std::unique_ptr<TDataConvertModel> NewDestSetContainOptions(const QString& type);
    std::unique_ptr<TSourceSetOptions> NewSourceSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TDestSetOptions> NewDestSetOptions(const TConvertTypeOptions& typeOptions);
    std::unique_ptr<TItemMapOptions> NewItemMapOptions(const TConvertTypeOptions& typeOptions);

protected:
    void RegisterAll();
    virtual void RegisterExtensions() = 0;
    virtual void RegisterFileSettings() = 0;
    virtual void RegisterDialogs() {}
    virtual void RegisterClasses() = 0;

private:
    using TClassLists = QHash<QString, QList<QPair<QString, QString>>>;
    static QString TypeClass(const TClassLists& lists, const QString& type, const QString& kind,
                             const QString& operation, const QString& side);
    std::unique_ptr<TObject> CreateRegistered(const QString& classBaseName) const;
    QString Fail(const QString& operation, const TConvertTypeOptions& typeOptions) const;

    QList<QPair<QString, QString>> m_extensionTypes;
    QHash<QString, TSessionFileSetting> m_fileSettings;
    TClassLists m_sourceClasses;
    TClassLists m_destClasses;
};
