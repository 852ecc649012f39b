// Reads the sample that column types and date formats are chosen from: the
// column names and the first records (at most ten) of any record source that
// keeps the data reader contract (OpenFirst, ColumnCount, ColumnName,
// RowCount, IsRowCountUnknown, HasNext, Value, Next, Close).
#pragma once

#include "SampleRows.h"

#include <QStringList>

#include <algorithm>

constexpr int kSampleRecordCount = 10;

struct TSourceSample {
    QStringList ColumnNames;
    TSampleRows Rows;
};

template <class Reader>
TSourceSample ReadSourceSampleFrom(Reader& reader, int maxRecords = kSampleRecordCount) {
    // The reader is closed whatever happens, so it can be opened again.
    struct CloseOnExit {
        Reader& reader;
        ~CloseOnExit() { reader.Close(); }
    };
    reader.OpenFirst(maxRecords);
    const CloseOnExit closer{reader};

    TSourceSample sample;
    const int columnCount = reader.ColumnCount();
    for (int i = 0; i < columnCount; ++i)
        sample.ColumnNames << reader.ColumnName(i);
    // A row count may include blank lines, so the reader's own end of data
    // also ends the sample.
    const int limit = reader.IsRowCountUnknown() ? maxRecords : std::min(int(reader.RowCount()), maxRecords);
    for (int record = 0; record < limit; ++record) {
        if (record > 0)
            reader.Next();
        if (!reader.HasNext())
            break;
        QStringList values;
        for (int i = 0; i < columnCount; ++i)
            values << reader.Value(i);
        sample.Rows << values;
    }
    return sample;
}
