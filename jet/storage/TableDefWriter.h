// Writes a TableDef back to its TDEF pages (layout in TableDef.h).
//
// Serialize() builds the logical buffer: header, real-index counters, column
// descriptors, column names, real and logical index definitions, logical
// index names, long-value column maps, end marker FF FF. Descriptors (and
// the long-value maps, which follow them) are stored in column-number order
// for user tables and in case-insensitive name order for system tables, as
// Access does; readers sort by column number anyway.
//
// Write() spreads the buffer over the first page and as many continuation
// pages as it needs (each with its own 8-byte header: 02 01, free space
// minus 8, next page), reusing the table's existing continuation pages and
// freeing those no longer needed.
#pragma once

#include "TableDef.h"

#include <cstdint>
#include <vector>

namespace jet {

class Pager;
class PageAllocator;

class TableDefWriter {
public:
    static std::vector<std::uint8_t> Serialize(const TableDef& def);
    // Updates def.definitionLength and def.continuationPages.
    static void Write(Pager& pager, PageAllocator& allocator, TableDef& def);
    // Rewrites only the row count, autonumber counters and the indexes'
    // unique entry counts in the first page (cheap enough to do after every
    // batch of inserts).
    static void WriteCounters(Pager& pager, const TableDef& def);
};

} // namespace jet
