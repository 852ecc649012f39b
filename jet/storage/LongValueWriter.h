// Stores and frees the out-of-row data of Memo and OLE Object values
// (pointer layout in LongValues.h).
//
//  * Up to maxSingleLongValueRowSize (4076) bytes: one LVAL row, pointer kind
//    0x40. Small values share LVAL pages.
//  * Larger: a chain of LVAL rows, each a 4-byte pointer to the next row
//    (zero on the last) + up to 4072 data bytes; pointer kind 0x00. The chain
//    is written from its end so every row knows its successor.
// (Values of at most 64 bytes go inline in the row; RowEncoder decides that.)
//
// LVAL pages are data pages with owner "LVAL", tracked by the column's own
// owned/free usage maps (TDEF body item 7), never by the table's maps. When
// the last row of an LVAL page is freed, the page goes back to the global
// map so any later allocation can reuse it.
#pragma once

#include "TableDef.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>

namespace jet {

class Pager;
class PageAllocator;
struct Format;

class LongValueWriter {
public:
    LongValueWriter(Pager& pager, PageAllocator& allocator, const Format& format);

    // Writes data out of row; returns the 12-byte pointer for the row.
    std::array<std::uint8_t, 12> Store(const ColumnDef& column, std::span<const std::uint8_t> data);
    // Frees what a stored variable value (pointer + inline data) refers to.
    void Free(const ColumnDef& column, std::span<const std::uint8_t> storedValue);
    // Frees every LVAL page of a column (when its table is dropped), and its map pages.
    void FreeAll(const ColumnDef& column);

private:
    RowPointer InsertRow(const ColumnDef& column, std::span<const std::uint8_t> row);
    void DeleteRow(const ColumnDef& column, RowPointer where);

    Pager& m_pager;
    PageAllocator& m_allocator;
    const Format& m_format;
    std::unordered_map<std::uint16_t, PageNo> m_currentPage; // per column number
};

} // namespace jet
