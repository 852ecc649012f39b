// Index keys of one real index: the row's values -> the key bytes Access
// stores in the index entries (jet-format.md 8.1 and 8.4).
//
// A key is, for each index column in order, a flag byte and the encoded
// value: ascending 0x7F + value (null: 0x00); descending 0x80 + value with
// its bytes inverted (null: 0xFF). Per type, ascending form:
// | Byte                     | the byte                                         |
// | Integer, Long, Currency, | big-endian two's complement, top bit flipped     |
// | BigInt, Complex          |                                                  |
// | Single, Double, Date     | big-endian IEEE; sign 0: flip top bit; 1: invert |
// | Yes/No                   | True 00, False FF; never null                    |
// | GUID, Binary             | 8-byte segments: non-final + 09, final zero-     |
// |                          | padded + its length (descending keeps the 09s)   |
// | Decimal                  | sign byte + 16-byte big-endian magnitude, Jet 4  |
// |                          | and ACE differ in how the sign byte is set       |
// | Text, Memo               | sort codes, TextKeyEncoder                       |
//
// Values are expected in the form the row decoder produces (RowCodec):
// integers as int64, Currency and Decimal as Decimal, Single as double.
#pragma once

#include "Error.h"
#include "Format.h"
#include "TableDef.h"
#include "TextKeyCodes.h"
#include "Value.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jet {

using KeyBytes = std::vector<std::uint8_t>;

class KeyEncoder {
public:
    static constexpr std::uint8_t kAscendingFlag = 0x7F;
    static constexpr std::uint8_t kDescendingFlag = 0x80;
    static constexpr std::uint8_t kAscendingNull = 0x00;
    static constexpr std::uint8_t kDescendingNull = 0xFF;

    struct Column {
        const ColumnDef* def = nullptr;
        std::size_t valueIndex = 0; // position in table.columns (and in a row's values)
        bool ascending = true;
        TextSortOrder textOrder = TextSortOrder::GeneralLegacy;
        bool textOrderKnown = true; // false: a sort order we hold no codes for
    };

    KeyEncoder(const TableDef& table, const RealIndexDef& index, const Format& format);

    const std::vector<Column>& Columns() const { return m_columns; }

    // The key of a whole row (values in table.columns order) into out.
    // Throws Unsupported naming the column for text this engine cannot encode.
    void Encode(std::span<const Value> rowValues, KeyBytes& out) const;
    // The key of the first values.size() index columns (values in index
    // column order), for lookups.
    void EncodeLeading(std::span<const Value> indexValues, KeyBytes& out) const;
    // The flag byte a non-null value of index column i starts with.
    std::uint8_t ValueFlag(std::size_t i) const { return m_columns[i].ascending ? kAscendingFlag : kDescendingFlag; }

    bool AllNull(std::span<const Value> rowValues) const;
    // The first index column whose value is null, or nullptr.
    const ColumnDef* FirstNull(std::span<const Value> rowValues) const;

    // One column's part of a key.
    static void AppendValue(const Column& column, const Value& value, const Format& format, KeyBytes& out);

private:
    std::vector<Column> m_columns;
    const Format& m_format;
};

} // namespace jet
