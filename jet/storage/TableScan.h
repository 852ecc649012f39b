// Walks the live rows of one table in page order: every page of the table's
// owned-pages usage map that is a data page of this table, every slot on it
// that is not deleted. A slot flagged "overflow" holds only a 4-byte row
// pointer to where the row really lives (the target slot is flagged deleted
// so that a scan meets it only through the pointer); the scan follows it.
//
// A listed page that is not a data page of this table is damage and ends
// the scan with CorruptFile (as mdb-reader does), except a freed page (its
// first 4 bytes zeroed) whose map bit was left behind, which is skipped.
#pragma once

#include "LongValues.h"
#include "PageView.h"
#include "RowCodec.h"
#include "TableDef.h"

#include <vector>

namespace jet {

class Pager;

class TableScan {
public:
    TableScan(const Pager& pager, const TableDef& table, const Format& format);

    // Moves to the next live row; false at the end.
    bool Next();

    // The row's slot as the table sees it (before following an overflow pointer).
    RowPointer Current() const { return m_current; }
    // Where the row's bytes physically are (differs from Current() for overflow rows).
    RowPointer Location() const { return m_location; }
    // The row's bytes (after following an overflow pointer).
    const PageView& Row() const { return m_row; }
    // Decodes all columns of the current row, in table.columns order.
    void ReadValues(std::vector<Value>& out) const { m_codec.Decode(m_row, m_longValues, out); }
    Value ReadValue(const ColumnDef& column) const { return m_codec.DecodeColumn(m_row, column, m_longValues); }

private:
    bool LoadPage();
    PageView FollowOverflow(const PageView& page, std::size_t rowStart, RowPointer& location) const;

    const Pager& m_pager;
    const TableDef& m_table;
    RowCodec m_codec;
    LongValues m_longValues;
    std::vector<PageNo> m_pages;
    std::size_t m_pageIndex = 0;
    PageView m_page;
    std::uint16_t m_slotCount = 0;
    std::uint16_t m_nextSlot = 0;
    bool m_havePage = false;
    RowPointer m_current;
    RowPointer m_location;
    PageView m_row;
};

} // namespace jet
