// TPartColumnDataReader shows a chosen list of the inner reader's columns:
// entry i of the column map is the inner index shown as column i, or -1 for
// a column with no source (empty name, empty values).
#pragma once

#include "FilterDataReader.h"

#include <QStringList>

#include <vector>

class TPartColumnDataReader : public TFilterDataReader {
public:
    // The map holds decimal indexes as text ("2", "-1", "0"); text that is
    // not a number counts as -1.
    TPartColumnDataReader(TDataReader& inner, const QStringList& columnMap);

    QString ClassName() const override { return QStringLiteral("TPartColumnDataReader"); }

    int ColumnCount() const override { return int(m_columnMap.size()); }
    QString ColumnName(int index) const override;
    QString Value(int index) const override;
    QString FilteredValue(int index) const override;

private:
    int InnerIndex(int index) const;

    std::vector<int> m_columnMap;
};
