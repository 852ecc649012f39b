// Base of the item maps: how the items of the source set meet the
// destination. It refers to the session's two sets (not owned).
#pragma once

#include "DataConvertModel.h"

class TSourceSetOptions;
class TDestSetOptions;

class TItemMapOptions : public TDataConvertModel {
    LK_ABSTRACT_CLASS(TItemMapOptions)
public:
    virtual void SetSourceSet(TSourceSetOptions* sourceSet) { m_sourceSet = sourceSet; }
    virtual void SetDestSet(TDestSetOptions* destSet) { m_destSet = destSet; }
    // The source set's item count; 0 while no source set is given.
    virtual int GetItemCount() const;
    virtual void ConfigItem(int index) = 0;
    virtual void AfterConvertItem(int) {}

    TSourceSetOptions* SourceSet() const { return m_sourceSet; }
    TDestSetOptions* DestSet() const { return m_destSet; }

protected:
    TSourceSetOptions* m_sourceSet = nullptr;
    TDestSetOptions* m_destSet = nullptr;
};
