// What one conversion type's session files look like: the recent-list name
// (a registry subkey), the file-dialog filter, the default extension
// (without the dot) and the section that holds the session's keys.
#pragma once

#include <QString>

struct TSessionFileSetting {
    QString ListName;
    QString Filter;
    QString DefaultExt;
    QString SectionName;

    bool IsEmpty() const { return ListName.isEmpty() && Filter.isEmpty() && DefaultExt.isEmpty() && SectionName.isEmpty(); }
};
