// What a caller asks for when creating a table or adding a column. The
// engine turns it into a TableDef (TableLayout) and writes that.
#pragma once

#include "Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct ColumnSpec {
    std::u16string name;
    ColumnType type = ColumnType::Text;
    // Text: maximum characters (1..255, 0 = 255). Binary: maximum bytes (1..255, 0 = 255).
    std::uint16_t length = 0;
    // Decimal only: total digits (1..28) and digits after the point (0..precision).
    std::uint8_t precision = 18;
    std::uint8_t scale = 0;
    // Long only: the engine numbers new rows (Access "AutoNumber").
    bool autoNumber = false;
    // Text and Memo: let values use the compressed one-byte form (Access's
    // "Unicode Compression" property, on by default in Access).
    bool compressedUnicode = true;
    // Access's "Required" property: the column refuses Null. It is kept in the
    // table's property blob, not in the table definition; callers enforce it.
    bool required = false;
};

// An index as Access's table designer offers it. Primary key implies unique
// and required. Text keys are built for characters U+0000..U+00FF only.
struct IndexColumnSpec {
    std::u16string column;
    bool ascending = true;
};

struct IndexSpec {
    std::u16string name;
    std::vector<IndexColumnSpec> columns; // 1 to 10
    bool primaryKey = false;
    bool unique = false;
    bool ignoreNulls = false; // rows whose index columns are all null get no entry
    bool required = false;    // rows with a null index column are refused
};

struct TableSpec {
    std::u16string name;
    std::vector<ColumnSpec> columns;
    std::vector<IndexSpec> indexes{}; // IndexLayout turns them into index definitions
};

} // namespace jet
