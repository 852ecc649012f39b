// TFilterDataReader wraps another reader (not owned) and forwards the whole
// contract to it; the row and column filters derive from it and change only
// what they filter, so the engine sees one reader.
#pragma once

#include "DataReader.h"

class TFilterDataReader : public TDataReader {
public:
    explicit TFilterDataReader(TDataReader& inner) : m_inner(inner) {}

    QString ClassName() const override { return QStringLiteral("TFilterDataReader"); }

    qint64 RecordIndex() const override { return m_inner.RecordIndex(); }
    QString PositionText() const override { return m_inner.PositionText(); }
    bool HasHeader() const override { return m_inner.HasHeader(); }
    // "FilterDataReader class " + class name + CR LF + " " + inner description.
    QString GetDescription() const override;
    void Open() override { m_inner.Open(); }
    void Close() override { m_inner.Close(); }
    void GotoIndex(qint64 recordIndex) override { m_inner.GotoIndex(recordIndex); }
    bool HasNext() const override { return m_inner.HasNext(); }
    void Next() override { m_inner.Next(); }
    QString ColumnName(int index) const override { return m_inner.ColumnName(index); }
    QString Value(int index) const override { return m_inner.Value(index); }
    QString FilteredValue(int index) const override { return m_inner.FilteredValue(index); }
    qint64 RowCount() const override { return m_inner.RowCount(); }
    int ColumnCount() const override { return m_inner.ColumnCount(); }
    bool IsRowCountUnknown() const override { return false; }
    QString GetSourceDesc() const override { return m_inner.GetSourceDesc(); }
    QString BadFileName() const override { return m_inner.BadFileName(); }

    TDataReader& Inner() const { return m_inner; }

private:
    TDataReader& m_inner;
};
