// The destination set of set-to-set conversions (several tables), kept for
// the shared framework: it needs a destination container registration that
// this product does not make, so building one fails with the factory's
// registry message.
#pragma once

#include "DestSetOptions.h"

class TNItemDestSetOptions : public TDestSetOptions {
    LK_CLASS(TNItemDestSetOptions)
public:
    TNItemDestSetOptions(TConvertSessionObjectFactory& factory, const QString& itemType);

    void SaveToFile(const QString& fileName, const QString& section) override;
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    void SetSourceItems(const QStringList&) override {}
    QString GetDestText() const override;

private:
    std::unique_ptr<TDataConvertModel> m_containOptions;
};
