// The rows of a SELECT or of a metadata request, read forward one at a time,
// with the name and type of each column and each value as a Value or as
// text. A cursor reads from the connection as it goes: finish or drop it
// before changing the database or closing the connection.
#pragma once

#include "Value.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace jet {

namespace sql {
class ResultCursor;
}

struct ResultColumnInfo {
    std::u16string name;
    ColumnType type = ColumnType::Text;
};

class ResultCursor {
public:
    explicit ResultCursor(std::unique_ptr<sql::ResultCursor> rows);
    ~ResultCursor();
    ResultCursor(const ResultCursor&) = delete;
    ResultCursor& operator=(const ResultCursor&) = delete;

    const std::vector<ResultColumnInfo>& Columns() const { return m_columns; }
    std::size_t ColumnCount() const { return m_columns.size(); }
    // Position of a column by name (case ignored); -1 when absent.
    int FindColumn(std::u16string_view name) const;

    // Moves to the next row; false at the end.
    bool Next();
    bool AtEnd() const { return m_atEnd; }
    const Value& Get(std::size_t column) const;
    const Value& Get(std::u16string_view columnName) const;
    bool IsNull(std::size_t column) const { return jet::IsNull(Get(column)); }
    // The value as text: numbers and dates as Access shows them, Yes/No as
    // "True"/"False", binary as hexadecimal, Null as "".
    std::u16string Text(std::size_t column) const;
    std::u16string Text(std::u16string_view columnName) const;

    // Number of rows of the whole result. Reads the rows not yet read into
    // memory, so use it only on results known to be small.
    std::int64_t RecordCount();

private:
    bool Pull(std::vector<Value>& row);

    std::unique_ptr<sql::ResultCursor> m_rows;
    std::vector<ResultColumnInfo> m_columns;
    std::deque<std::vector<Value>> m_ahead; // rows read ahead by RecordCount
    std::vector<Value> m_current;
    std::int64_t m_readCount = 0; // rows moved past with Next
    bool m_atEnd = false;
    bool m_sourceDone = false;
};

// Text form of a value as ResultCursor::Text gives it.
std::u16string ValueText(const Value& value);

} // namespace jet
