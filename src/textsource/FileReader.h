// TFileReader is the middle class of readers whose source is one file: it
// checks and remembers the file, knows its line count (from the count
// cache), describes the file once per run in the debug log, and can add a
// last column "FileName" holding the file's name.
#pragma once

#include "DataReader.h"

#include <QStringList>

class TFileReader : public TDataReader {
public:
    QString ClassName() const override { return QStringLiteral("TFileReader"); }

    int ColumnCount() const override;
    QString ColumnName(int index) const override;
    QString Value(int index) const override;
    QString GetSourceDesc() const override;
    // data.csv -> data_bad.txt; data.txt, .xls, .xlsx -> data_bad.csv.
    QString BadFileName() const override;

    virtual bool LogsPreview() const { return true; }
    virtual bool CountsLines() const { return true; }
    // The value of a column of the file itself (not the file-name column).
    virtual QString ColumnValueNoFileName(int index) const = 0;

    // Throws EAppError "Can not find file: " / "The file is empty: " + name.
    void SetFileName(const QString& fileName);
    const QString& FileName() const { return m_fileName; }
    qint64 LineCount() const { return m_lineCount; }
    const QStringList& ColumnNames() const { return m_columnNames; }

    void SetAddFileNameColumn(bool add) { m_addFileNameColumn = add; }
    void SetFileNameWithoutExt(bool withoutExt) { m_fileNameWithoutExt = withoutExt; }
    bool AddFileNameColumn() const { return m_addFileNameColumn; }

protected:
    // Debug-logs name, size, line count and (when LogsPreview) the first
    // lines, once per file and run.
    void LogFileInfo() const;

    QStringList m_columnNames;

private:
    bool m_addFileNameColumn = false;
    bool m_fileNameWithoutExt = false;
    qint64 m_lineCount = 0;
    QString m_fileName;
};
