// The model of a table definition (TDEF) and its reader.
//
// A TDEF is stored on type-0x02 pages: the first page, then continuation
// pages chained through offset 4. The logical buffer is the whole first page
// followed by bytes 8.. of each continuation page; all offsets below are into
// that buffer (Jet 4 / ACE layout; Jet 3 is not supported).
//
// Page header:
// | 0  | 1 | 0x02                     | 4 | 4 | next continuation page, 0 = none |
// | 1  | 1 | 0x01                     | 2 | 2 | free space on this page minus 8  |
// Header (63 bytes):
// | 8  | 4 | logical length incl. 2-byte end marker, excl. continuation headers |
// | 12 | 4 | constant 1625                                                     |
// | 16 | 4 | row count                | 20 | 4 | last Long autonumber issued    |
// | 24 | 1 | 0x01                     | 28 | 4 | ACE: last complex autonumber   |
// | 40 | 1 | table type: 0x4E user, 0x53 system                                |
// | 41 | 2 | max column count (column count written into every row)           |
// | 43 | 2 | variable column count    | 45 | 2 | column count                   |
// | 47 | 4 | logical index count      | 51 | 4 | real index count               |
// | 55 | 4 | owned-pages usage map (row pointer)                               |
// | 59 | 4 | free-space usage map (row pointer)                                |
// Body, in this order:
//  1. 12 bytes per real index: 4 unknown, 4 unique entry count, 4 zero.
//  2. 25 bytes per column (kCol* offsets in TableDef.cpp).
//  3. Column names: 2-byte byte length + UTF-16LE.
//  4. 52 bytes per real index (kReal* offsets in TableDef.cpp).
//  5. 28 bytes per logical index (kLogical* offsets in TableDef.cpp).
//  6. Logical index names: 2-byte byte length + UTF-16LE.
//  7. 10 bytes per Memo/OLE column: column number, owned map, free map.
//  8. End marker FF FF.
#pragma once

#include "DatabaseHeader.h"
#include "PageNo.h"
#include "PageView.h"
#include "Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class Pager;

struct ColumnDef {
    // Column flags (descriptor byte 15).
    static constexpr std::uint8_t kFlagFixed = 0x01;
    static constexpr std::uint8_t kFlagUpdatable = 0x02; // on every ordinary column
    static constexpr std::uint8_t kFlagLongAutoNumber = 0x04;
    static constexpr std::uint8_t kFlagGuidAutoNumber = 0x40;
    static constexpr std::uint8_t kFlagHyperlink = 0x80;
    // Extra flags (descriptor byte 16).
    static constexpr std::uint8_t kExtraCompressedUnicode = 0x01;
    static constexpr std::uint8_t kExtraCalculated = 0xC0;

    std::u16string name;
    std::uint8_t typeCode = 0; // as stored; ColumnType for the known codes
    std::uint16_t columnNumber = 0; // selects the null-mask bit
    std::uint16_t varIndex = 0;     // slot in the row's variable offset table
    std::uint16_t ordinal = 0;      // descriptor bytes 9-10 (kept as read)
    std::uint16_t fixedOffset = 0;  // offset in the row's fixed area
    std::uint16_t size = 0;         // byte length (Text: 2 x characters; Memo/OLE: 0)
    std::uint8_t precision = 0;     // Decimal
    std::uint8_t scale = 0;         // Decimal
    SortOrder sortOrder;            // Text / Memo
    std::uint32_t complexId = 0;    // Complex (ACE)
    std::uint8_t flags = 0;
    std::uint8_t extraFlags = 0;
    // Memo / OLE: where its long-value pages are tracked.
    RowPointer lvalOwnedMap;
    RowPointer lvalFreeMap;

    ColumnType Type() const { return static_cast<ColumnType>(typeCode); }
    bool IsFixed() const { return flags & kFlagFixed; }
    bool IsLongAutoNumber() const { return flags & kFlagLongAutoNumber; }
    bool IsGuidAutoNumber() const { return flags & kFlagGuidAutoNumber; }
    bool IsAutoNumber() const { return IsLongAutoNumber() || IsGuidAutoNumber(); }
    bool IsHyperlink() const { return flags & kFlagHyperlink; }
    bool AllowsCompression() const { return extraFlags & kExtraCompressedUnicode; }
    bool IsCalculated() const { return (extraFlags & kExtraCalculated) == kExtraCalculated; }
    bool IsLongValue() const { return typeCode == 0x0B || typeCode == 0x0C; }
};

struct IndexColumn {
    std::uint16_t columnNumber = 0;
    bool ascending = true;
    friend bool operator==(const IndexColumn&, const IndexColumn&) = default;
};

// A physical index: one B-tree.
struct RealIndexDef {
    static constexpr std::uint8_t kFlagUnique = 0x01;
    static constexpr std::uint8_t kFlagIgnoreNulls = 0x02;
    static constexpr std::uint8_t kFlagRequired = 0x08;
    static constexpr std::uint8_t kFlagAccess2000 = 0x80; // set on every Access 2000+ index

    std::uint32_t number = 0; // position in the TDEF
    std::vector<IndexColumn> columns;
    RowPointer usageMap;       // the index's pages
    PageNo rootPage{};
    std::uint8_t flags = 0;
    std::uint32_t uniqueEntryCount = 0;
    std::uint32_t counterUnknown = 0; // first 4 bytes of its counter block (kept as read)
    std::uint32_t unknown42 = 0;      // definition bytes 42-45 (kept as read)

    bool IsUnique() const { return flags & kFlagUnique; }
    bool IgnoresNulls() const { return flags & kFlagIgnoreNulls; }
    bool IsRequired() const { return flags & kFlagRequired; }
};

// A named index as the user sees it; several may share one real index.
struct LogicalIndexDef {
    static constexpr std::uint8_t kTypeNormal = 0;
    static constexpr std::uint8_t kTypePrimaryKey = 1;
    static constexpr std::uint8_t kTypeForeignKey = 2;

    std::u16string name;
    std::uint32_t number = 0;
    std::uint32_t realIndex = 0;
    std::uint8_t indexType = kTypeNormal;
    // Foreign keys only.
    std::uint8_t relatedTableType = 0; // 1 primary side, 2 secondary
    std::int32_t relatedIndex = -1;
    PageNo relatedTablePage{};
    std::uint8_t cascadeUpdates = 0;
    std::uint8_t cascadeDeletes = 0;

    bool IsPrimaryKey() const { return indexType == kTypePrimaryKey; }
    bool IsForeignKey() const { return indexType == kTypeForeignKey; }
};

struct TableDef {
    static constexpr std::uint8_t kTypeUser = 0x4E;
    static constexpr std::uint8_t kTypeSystem = 0x53;

    PageNo tdefPage{};
    std::vector<PageNo> continuationPages; // in chain order, after tdefPage
    std::uint32_t definitionLength = 0;    // header field at offset 8
    std::uint32_t rowCount = 0;
    std::uint32_t lastAutoNumber = 0;
    std::uint32_t lastComplexAutoNumber = 0;
    std::uint8_t tableType = kTypeUser;
    std::uint16_t maxColumns = 0;
    std::uint16_t varColumnCount = 0;
    // Sorted by column number (the file may store them in another order).
    std::vector<ColumnDef> columns;
    std::vector<RealIndexDef> realIndexes;       // by real index number
    std::vector<LogicalIndexDef> logicalIndexes; // as stored
    RowPointer ownedPagesMap;
    RowPointer freeSpaceMap;

    // Reads the definition starting at tdefPage, following continuation pages.
    // Throws CorruptFile on anything inconsistent.
    static TableDef Read(const Pager& pager, PageNo tdefPage);
    // Parses an assembled logical buffer (first page header included).
    static TableDef Parse(const PageView& logical);
    // Assembles the logical buffer of the TDEF at tdefPage; pages lists the chain.
    static PageBuffer ReadLogicalBuffer(const Pager& pager, PageNo tdefPage, std::vector<PageNo>* pages);

    // Column by name, compared case-insensitively like Access does.
    const ColumnDef* FindColumn(std::u16string_view name) const;
    const ColumnDef* FindColumnByNumber(std::uint16_t columnNumber) const;
    bool IsSystemTable() const { return tableType == kTypeSystem; }
};

// Case-insensitive comparison of object names (ASCII and Latin-1 letters).
bool SameName(std::u16string_view a, std::u16string_view b);

} // namespace jet
