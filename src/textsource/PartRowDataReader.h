// TPartRowDataReader shows records FirstRow .. FirstRow + MaxRows - 1 of the
// inner reader, numbered from 1. It only shifts GotoIndex and RecordIndex
// and caps RowCount; the engine stops once RecordIndex passes RowCount.
#pragma once

#include "FilterDataReader.h"

class TPartRowDataReader : public TFilterDataReader {
public:
    // `firstRow` is the number of records to skip + 1.
    TPartRowDataReader(TDataReader& inner, qint64 maxRows, qint64 firstRow)
        : TFilterDataReader(inner), m_firstRow(firstRow), m_maxRows(maxRows) {}

    QString ClassName() const override { return QStringLiteral("TPartRowDataReader"); }

    qint64 RowCount() const override;
    void GotoIndex(qint64 recordIndex) override { Inner().GotoIndex(recordIndex + m_firstRow - 1); }
    qint64 RecordIndex() const override { return Inner().RecordIndex() - m_firstRow + 1; }

    qint64 FirstRow() const { return m_firstRow; }
    qint64 MaxRows() const { return m_maxRows; }

private:
    qint64 m_firstRow;
    qint64 m_maxRows;
};
