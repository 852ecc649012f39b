// Inserts, updates and deletes the rows of one table. Index entries are the
// index layer's job, reached through an IndexMaintainer hook; catalog tables
// instead have their indexes rebuilt by the caller.
//
// Placement: a new row goes to the page inserts last used if it fits, else
// to a page of the table's free-space map that has room, else to a new data
// page added to both the owned-pages and the free-space maps. Pages that
// fill up leave the free-space map; pages that regain room through a delete
// or a shrinking update rejoin it, so deleted space is reused.
//
// Update: the new row replaces the old one in place when it fits; otherwise
// the new row goes elsewhere with its slot flagged deleted (so scans skip it)
// and the original slot becomes a 4-byte pointer flagged "overflow"
// (jet-format.md 4.2). Long values of the old row are freed after the new
// row's have been written.
//
// The TDEF's row count and autonumber counter are rewritten after every change.
#pragma once

#include "Error.h"
#include "Format.h"
#include "IndexMaintainer.h"
#include "LongValueWriter.h"
#include "RowEncoder.h"
#include "TableDef.h"
#include "Value.h"

#include <memory>
#include <set>
#include <span>
#include <vector>

namespace jet {

class Pager;
class PageAllocator;

class TableWriter {
public:
    // table must outlive the writer; its counters are updated in place.
    TableWriter(Pager& pager, PageAllocator& allocator, const Format& format, TableDef& table);

    // values in table.columns order. A null value in the AutoNumber column
    // takes the next number; an explicit larger number raises the counter.
    RowPointer Insert(std::span<const Value> values);
    // row = the pointer a scan reported (TableScan::Current).
    void Update(RowPointer row, std::span<const Value> values);
    void Delete(RowPointer row);

    // Index maintenance: every change above goes through the maintainer
    // (IndexMaintainer.h). A user table with indexes and no maintainer
    // refuses changes rather than leave its indexes stale.
    void SetIndexMaintainer(std::unique_ptr<IndexMaintainer> maintainer);
    void MaintainIndexes(const IndexMaintainerFactory& factory);
    bool MaintainsIndexes() const { return m_indexes != nullptr; }
    // Fills a new, empty real index from the table's rows.
    void BuildIndex(std::size_t realIndex) {
        if (!m_indexes) throw Unsupported("internal error: building an index without index maintenance set up");
        m_indexes->BuildIndex(realIndex);
        SaveCounters();
    }

    // The raw stored bytes of a variable column in a row (empty when null or absent).
    static std::span<const std::uint8_t> VariableValue(std::span<const std::uint8_t> row, const ColumnDef& column);

private:
    RowPointer Place(std::span<const std::uint8_t> row, std::uint16_t slotFlags);
    PageNo NewDataPage();
    void NoteRoom(PageNo pageNo);
    void FreeLongValues(std::span<const std::uint8_t> row);
    std::span<const Value> WithAutoNumber(std::span<const Value> values, bool isInsert);
    void SaveCounters();
    void UpdateRow(RowPointer row, std::span<const Value> values);
    void RequireIndexMaintenance() const;
    // The slot's own bytes and, for an overflow slot, where the row lives.
    RowPointer Resolve(RowPointer row, bool& overflow) const;

    Pager& m_pager;
    PageAllocator& m_allocator;
    const Format& m_format;
    TableDef& m_table;
    RowEncoder m_encoder;
    LongValueWriter m_longValues;
    std::vector<std::uint8_t> m_row;      // reused between rows
    std::vector<Value> m_values;          // copy when an autonumber is filled in
    std::set<std::uint32_t> m_withRoom;   // free-map pages that may take rows
    std::uint32_t m_insertPage = 0;       // 0 = none yet
    bool m_roomLoaded = false;
    std::unique_ptr<IndexMaintainer> m_indexes;
};

} // namespace jet
