// TDataReader is the contract of every record source (text file, database
// table, and the filters that wrap them). All values are strings; column
// indexes start at 0, record numbers at 1.
//
// What the engine relies on:
//  1. After Open (or OpenFirst) the reader is on its first record when there
//     is one, and ColumnCount and ColumnName are valid.
//  2. Unless IsRowCountUnknown, the engine calls GotoIndex(1) when RowCount
//     > 0, then loops while HasNext (and RecordIndex <= RowCount): it reads
//     FilteredValue(i) for every column, writes the record, calls Next.
//  3. PositionText is appended to error messages, so it starts with a space.
//  4. Close releases the source; the object may be opened again.
//  5. Value of an index past the available values is empty or an error, as
//     each reader states.
#pragma once

#include <QString>

class TDataReader {
public:
    virtual ~TDataReader() = default;

    // The class name used in descriptions ("TTxtReader", ...).
    virtual QString ClassName() const { return QStringLiteral("TDataReader"); }

    virtual qint64 RecordIndex() const { return m_rowCounter; }
    virtual QString PositionText() const { return QStringLiteral(" Row ") + QString::number(RecordIndex()); }
    virtual bool HasHeader() const { return m_hasHeader; }
    virtual QString GetDescription() const;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void OpenDefault() { Open(); }
    // Opens for reading at most `rowLimit` records; the limit is a hint.
    virtual void OpenFirst(qint64 rowLimit) { Open(); }
    virtual void GotoIndex(qint64 recordIndex) = 0;
    virtual bool HasNext() const = 0;
    virtual void Next() = 0;
    virtual QString ColumnName(int index) const = 0;
    virtual QString Value(int index) const = 0;
    // The value the engine writes.
    virtual QString FilteredValue(int index) const { return Value(index); }
    virtual qint64 RowCount() const = 0;
    virtual int ColumnCount() const = 0;
    virtual bool IsRowCountUnknown() const { return false; }
    // Shown in the progress display and the summary.
    virtual QString GetSourceDesc() const = 0;
    // The default file for rejected rows.
    virtual QString BadFileName() const = 0;

    void SetHasHeader(bool hasHeader) { m_hasHeader = hasHeader; }

protected:
    bool m_hasHeader = false;
    qint64 m_rowCounter = 0; // for readers that count records here
};
