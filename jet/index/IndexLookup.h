// Finding rows through an index instead of scanning the table: equality on
// the leading index columns (all of them for a key lookup), or equality on
// some leading columns and a range on the next one. The SQL layer uses it
// so that updates and upserts by key touch only the rows they need.
//
// Lookup values are given in index-column order and converted to the
// column's type the way the row writer stores them (a whole-number Double for
// a Long column, an integer for a Currency column, ...); a value that no row
// of that column can hold (1.5 for a Long) matches nothing. A Null value
// matches nothing, as in SQL; range ends left open never include nulls.
#pragma once

#include "IndexTree.h"
#include "KeyEncoder.h"
#include "TableDef.h"

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace jet {

class Pager;

class IndexLookup {
public:
    IndexLookup(const Pager& pager, const TableDef& table, const RealIndexDef& index, const Format& format);

    // The real index behind a logical index name (case-insensitive), or nullptr.
    static const RealIndexDef* FindIndex(const TableDef& table, std::u16string_view logicalName);
    // The primary key's real index, or nullptr.
    static const RealIndexDef* PrimaryKey(const TableDef& table);

    // Rows whose first values.size() index columns equal values, in index order.
    std::vector<RowPointer> Equal(std::span<const Value> values) const;
    // Rows whose leading columns equal `equal` and whose next column lies
    // within [low, high] (each end optional, inclusive or not), in index order.
    std::vector<RowPointer> Range(std::span<const Value> equal, const std::optional<Value>& low, bool lowInclusive,
                                  const std::optional<Value>& high, bool highInclusive) const;

    const KeyEncoder& Encoder() const { return m_encoder; }

private:
    // The value converted for index column i; nullopt when no row can hold it.
    std::optional<Value> Coerce(std::size_t i, const Value& value) const;
    bool EncodeEqual(std::span<const Value> values, KeyBytes& out) const;
    std::vector<RowPointer> Scan(const KeyBound& low, const KeyBound& high, const KeyBytes* exact) const;

    const Pager& m_pager;
    const RealIndexDef& m_index;
    const Format& m_format;
    KeyEncoder m_encoder;
};

} // namespace jet
