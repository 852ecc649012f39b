// The sample of a record source; see SampleReader.h.
#include "SampleReader.h"

#include "DataReader.h"

#include <algorithm>

namespace {

// Closes the reader whatever happens, so it can be opened again.
class TCloseOnExit {
public:
    explicit TCloseOnExit(TDataReader& reader) : m_reader(reader) {}
    ~TCloseOnExit() { m_reader.Close(); }
    TCloseOnExit(const TCloseOnExit&) = delete;
    TCloseOnExit& operator=(const TCloseOnExit&) = delete;

private:
    TDataReader& m_reader;
};

} // namespace

TSourceSample ReadSourceSampleFrom(TDataReader& reader, int maxRecords) {
    reader.OpenFirst(maxRecords);
    const TCloseOnExit closer(reader);

    TSourceSample sample;
    const int columnCount = reader.ColumnCount();
    for (int i = 0; i < columnCount; ++i)
        sample.ColumnNames << reader.ColumnName(i);
    // A text file's row count includes blank lines, so the reader's own end
    // of data also ends the sample.
    const qint64 limit = reader.IsRowCountUnknown() ? maxRecords : std::min<qint64>(reader.RowCount(), maxRecords);
    for (qint64 record = 0; record < limit; ++record) {
        if (record > 0)
            reader.Next(); // between records, never after the last
        if (!reader.HasNext())
            break;
        QStringList values;
        values.reserve(columnCount);
        for (int i = 0; i < columnCount; ++i)
            values << reader.Value(i);
        sample.Rows << values;
    }
    return sample;
}
