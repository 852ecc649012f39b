// Turns a TableSpec into a TableDef: checks names and types, then assigns
// the physical layout the way Access does (jet-format.md 3.4):
//  * column numbers 0..n-1 in declaration order; max column count = n;
//  * fixed columns get consecutive offsets in the fixed area in declaration
//    order; Yes/No columns take no space (they are null-mask bits);
//  * variable columns (Text, Binary, Memo, OLE) get variable-table slots
//    0, 1, 2... in declaration order;
//  * Decimal is a fixed 17-byte column, as Access writes it;
//  * Text and Memo carry the database's default sort order.
// A column added later takes the next column number, the end of the fixed
// area or the next variable slot; nothing already stored moves.
#pragma once

#include "DatabaseHeader.h"
#include "TableDef.h"
#include "TableSpec.h"

#include <string_view>

namespace jet {

class TableLayout {
public:
    static constexpr std::size_t kMaxColumns = 255;
    static constexpr std::size_t kMaxNameLength = 64;
    static constexpr std::uint16_t kMaxTextLength = 255;
    static constexpr std::uint16_t kMaxBinaryLength = 255;
    static constexpr std::uint8_t kMaxDecimalPrecision = 28;

    // Throws jet::Error naming what is wrong with a table or column name.
    static void CheckName(std::u16string_view name, const char* what);
    // A user table (no pages assigned yet).
    static TableDef Build(const TableSpec& spec, SortOrder sortOrder);
    // Appends one column to def with the next free number/offset/slot.
    static void AppendColumn(TableDef& def, const ColumnSpec& spec, SortOrder sortOrder);
    // Bytes of the fixed area of a row.
    static std::size_t FixedAreaSize(const TableDef& def);
    // Fixed bytes a column of this type takes (0 for variable types and Yes/No).
    static std::uint16_t FixedSize(ColumnType type);
};


} // namespace jet
