// The first records of a source, as read for sampling: one list of raw
// values per record, one value per source column, in column order.
#pragma once

#include <QList>
#include <QStringList>

using TSampleRows = QList<QStringList>;
