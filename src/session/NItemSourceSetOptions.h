// The source set of a folder session: choice options that find the items
// (the folder's files) and a template source pointed at each item in turn.
// The set type ("SetTypeNTo1" here) is copied into the template.
#pragma once

#include "SourceSetChoiceOptions.h"
#include "SourceSetOptions.h"

#include <memory>

class TNItemSourceSetOptions : public TSourceSetOptions {
    LK_CLASS(TNItemSourceSetOptions)
public:
    TNItemSourceSetOptions(TConvertSessionObjectFactory& factory, const QString& itemType, const QString& setType);

    QString SetType() const { return m_setType; }
    TSourceSetChoiceOptions& ChoiceOptions() const { return *m_choiceOptions; }

    // Choice options first, then the template source.
    void SaveToFile(const QString& fileName, const QString& section) override;
    // Choice options (which rescan), then the template's keys (for N-to-N
    // only when the file holds "MapColumns="), then the template is pointed
    // at the first item and reads its sample.
    void LoadFromFile(const QString& fileName, const QString& section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    void Refresh() override;
    QString GetDescription() const override;

    void AfterConvertAll(const QStringList& succeededNames) override;
    void ConfigItem(int index) override;
    int GetItemCount() const override;
    QString GetSourceText() const override;

private:
    QString m_setType;
    std::unique_ptr<TSourceSetChoiceOptions> m_choiceOptions;
};
