// Base of the destination side of a session as a set: it owns the
// destination options of its item type, made by the session object factory.
#pragma once

#include "DestOptions.h"

#include <memory>

class TConvertSessionObjectFactory;

class TDestSetOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TDestSetOptions)
public:
    TDestSetOptions(TConvertSessionObjectFactory& factory, const QString& itemType);

    QString ItemType() const { return m_itemType; }
    TDestOptions& DestOptions() const { return *m_destOptions; }

    virtual void SetSourceItems(const QStringList& itemNames) = 0;
    virtual QString GetDestText() const = 0;

private:
    QString m_itemType;
    std::unique_ptr<TDestOptions> m_destOptions;
};
