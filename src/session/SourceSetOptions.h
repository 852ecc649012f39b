// Base of the source side of a session as a set of items: one item for a
// one-file session, the files of a folder for a folder session. It owns the
// source options of its item type, made by the session object factory.
#pragma once

#include "DataConvertModel.h"
#include "SourceOptions.h"

#include <memory>

class TConvertSessionObjectFactory;

class TSourceSetOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TSourceSetOptions)
public:
    TSourceSetOptions(TConvertSessionObjectFactory& factory, const QString& itemType);

    QString ItemType() const { return m_itemType; }
    TSourceOptions& SourceOptions() const { return *m_sourceOptions; }

    virtual void AfterConvertAll(const QStringList& succeededNames) = 0;
    virtual void ConfigItem(int index) = 0;
    virtual int GetItemCount() const = 0;
    virtual QString GetSourceText() const = 0;

protected:
    TConvertSessionObjectFactory& m_factory;

private:
    QString m_itemType;
    std::unique_ptr<TSourceOptions> m_sourceOptions;
};
