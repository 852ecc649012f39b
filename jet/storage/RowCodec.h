// Table rows: the bytes of one data-page slot <-> one value per column
// (Jet 4 / ACE layout).
//
// From the start of the row:
// | 0 | 2 | number of columns in this row (the TDEF max column count)     |
// | 2 | . | fixed area: each fixed column at 2 + its fixed offset, full    |
// |   |   | width even when null                                           |
// | . | . | variable data, back to back in variable-index order            |
// From the end, backwards (only when the table has variable columns):
// | ceil(cols/8) | null mask: bit n%8 of byte n/8 = column n present       |
// | 2            | number of variable-offset entries                        |
// | 2 x count    | offsets from the row start, stored in reverse (entry 0   |
// |              | is the one next to the count)                            |
// | 2            | EOD: offset just after the last variable value           |
// Without variable columns the row is [count][fixed area][null mask].
//
// Yes/No values are the null-mask bit itself (no data bytes). Date/Time
// Extended (ACE 17) values become ISO 8601 text with 7 fraction digits. A
// column whose number is >= the row's column count was added after the row
// was written and reads as null. Long values (Memo/OLE) store a 12-byte pointer as their
// variable value (LongValues). Text is UTF-16LE, or "compressed" when it
// starts with FF FE: then each byte is one character U+0001..U+00FF and a 00
// byte toggles to UTF-16LE and back.
//
// Calculated columns (ACE 2010+, extra flags 0xC0) keep every result in the
// variable area, wrapped: 16 unknown bytes, 4-byte length, the result, 3
// trailing bytes. The result has the column's type; Yes/No is one byte (not
// the null-mask bit), a Memo result is a long value whose data is wrapped,
// and Decimal has its own layout (ReadCalculatedDecimal). No sample holds a
// calculated column: these facts come from the Jackcess sources only.
#pragma once

#include "Format.h"
#include "PageView.h"
#include "TableDef.h"
#include "Value.h"

#include <span>
#include <vector>

namespace jet {

class LongValues;

class RowCodec {
public:
    static constexpr std::size_t kColumnCountSize = 2;
    static constexpr std::size_t kVarCountSize = 2;
    static constexpr std::size_t kVarOffsetSize = 2;
    static constexpr std::uint8_t kCompressedText0 = 0xFF;
    static constexpr std::uint8_t kCompressedText1 = 0xFE;
    static constexpr std::size_t kCalculatedLengthOffset = 16;
    static constexpr std::size_t kCalculatedHeaderSize = 20;

    RowCodec(const TableDef& table, const Format& format);

    // Decodes every column of the row, in the order of table.columns.
    // row = a view of exactly the row's bytes (PageView::Sub of its page).
    void Decode(const PageView& row, const LongValues& longValues, std::vector<Value>& out) const;
    // Decodes one column.
    Value DecodeColumn(const PageView& row, const ColumnDef& column, const LongValues& longValues) const;

    // Text as stored (plain UTF-16LE or compressed) -> UTF-16.
    static std::u16string DecodeText(std::span<const std::uint8_t> bytes);
    // A value of a fixed-size type (Byte ... BigInt, GUID, Decimal) stored at
    // offset at of view.
    static Value DecodeFixedType(const PageView& view, std::size_t at, const ColumnDef& column);

private:
    struct RowLayout {
        std::uint16_t columnCount = 0;
        std::size_t nullMaskOffset = 0;
        std::size_t varCount = 0;
        std::size_t varTableEnd = 0; // offset of the variable count field
    };

    RowLayout Layout(const PageView& row) const;
    Value DecodeWithLayout(const PageView& row, const RowLayout& layout, const ColumnDef& column,
                           const LongValues& longValues) const;
    Value DecodeFixed(const PageView& row, const ColumnDef& column) const;

    Value DecodeVariable(const PageView& stored, const ColumnDef& column, const LongValues& longValues) const;
    Value DecodeCalculated(const PageView& stored, const ColumnDef& column, const LongValues& longValues) const;

    const TableDef& m_table;
    const Format& m_format;
    bool m_hasVariableColumns;
};

} // namespace jet
