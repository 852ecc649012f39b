// Rebuilds an index of a catalog table (MSysObjects, MSysACEs, ...) from
// its rows, after the engine has added or removed catalog rows. Catalog
// tables are small, so a full bottom-up rebuild is simpler and safer than
// editing the tree: sort all entries, fill leaf pages, and when there is
// more than one leaf, turn the root into a node page above them.
//
// Index page (types 0x03 node, 0x04 leaf; jet-format.md 2.3, 8.1-8.3):
// | 0  | 1   | type                  | 12 | 4 | previous page at this level |
// | 1  | 1   | 0x01                  | 16 | 4 | next page at this level     |
// | 2  | 2   | free = size-480-data  | 20 | 4 | node: last child ("tail")   |
// | 4  | 4   | owning TDEF page      | 24 | 2 | shared prefix length (0)    |
// | 8  | 4   | 0                     | 26 | 1 | 1 on node pages, 0 on leaves|
// | 27 | 453 | entry-end bitmap: bit p marks the end of an entry at 480+p    |
// | 480| ... | entries: key, 3-byte big-endian data page, 1-byte row;       |
// |    |     | node entries add the 4-byte big-endian child page           |
// The root page number in the TDEF never changes.
#pragma once

#include "Format.h"
#include "TableDef.h"

namespace jet {

class Pager;
class PageAllocator;

class CatalogIndexWriter {
public:
    static constexpr std::size_t kEntryDataOffset = 480;
    static constexpr std::size_t kBitmapOffset = 27;

    // Rebuilds every real index of the table and its unique-entry counters
    // (in table; the caller writes the TDEF). Key columns may be Long,
    // Integer, Byte or Text; other key types are refused with Unsupported.
    static void RebuildAll(Pager& pager, PageAllocator& allocator, const Format& format, TableDef& table);
    // Writes an empty leaf as the root of a new index.
    static void WriteEmptyRoot(Pager& pager, PageNo root, PageNo tdefPage);
};

} // namespace jet
