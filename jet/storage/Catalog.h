// The system catalog: the objects listed in MSysObjects, whose table
// definition always starts on page 2.
//
// Columns used here: Id (Long), ParentId (Long), Name (Text), Type (Integer),
// Flags (Long). Objects are found through the fixed container ids:
// | 0x0F000000 | root (no row)                                        |
// | 0x0F000001 | "Tables" container: parent of every table            |
// | 0x0F000002 | "Databases" container                                |
// | 0x0F000003 | "Relationships" container                            |
// A local table is a row under "Tables" with Type 1 whose Id is its TDEF
// page (the low 24 bits; the high byte is always 0 for tables). Types 4 and
// 6 are linked tables (no TDEF here). Flags & 0x80000002 marks system
// tables (0x80000000 engine, 0x00000002 Access). LvProp (OLE) holds the
// object's property blob.
#pragma once

#include "PageNo.h"
#include "PropertyMap.h"
#include "TableDef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet {

class Pager;
struct Format;

struct CatalogEntry {
    static constexpr std::int32_t kRootId = 0x0F000000;
    static constexpr std::int32_t kTablesId = 0x0F000001;
    static constexpr std::int32_t kDatabasesId = 0x0F000002;
    static constexpr std::int32_t kRelationshipsId = 0x0F000003;
    static constexpr std::int16_t kTypeTable = 1;
    static constexpr std::int16_t kTypeContainer = 3;
    static constexpr std::int16_t kTypeLinkedOdbc = 4;
    static constexpr std::int16_t kTypeQuery = 5;
    static constexpr std::int16_t kTypeLinked = 6;
    static constexpr std::uint32_t kSystemFlags = 0x80000002;

    std::u16string name;
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::int16_t type = 0;
    std::uint32_t flags = 0;
    RowPointer row; // where the catalog row lives
    Bytes properties; // LvProp of tables (PropertyMap); empty for other objects

    bool IsLocalTable() const { return type == kTypeTable; }
    bool IsLinkedTable() const { return type == kTypeLinked || type == kTypeLinkedOdbc; }
    bool IsSystem() const { return (flags & kSystemFlags) != 0; }
    PageNo TdefPage() const { return MakePageNo(static_cast<std::uint32_t>(id) & 0x00FFFFFF); }
};

class Catalog {
public:
    static constexpr std::uint32_t kMSysObjectsPage = 2;

    // Reads every row of MSysObjects.
    static Catalog Load(const Pager& pager, const Format& format);

    const TableDef& MSysObjects() const { return m_msysObjects; }
    const std::vector<CatalogEntry>& Entries() const { return m_entries; }
    // Tables (local and linked, user and system) in catalog order.
    std::vector<const CatalogEntry*> Tables() const;
    // A table by name (case-insensitive), or nullptr.
    const CatalogEntry* FindTable(std::u16string_view name) const;

    // The Access properties of a table (column "Required", "Description", ...).
    PropertyMap PropertiesOf(const CatalogEntry& entry) const;

    // Id of the "Tables" container (found by name, 0x0F000001 in every known file).
    std::int32_t TablesContainerId() const { return m_tablesId; }

private:
    TableDef m_msysObjects;
    std::int32_t m_tablesId = CatalogEntry::kTablesId;
    std::vector<CatalogEntry> m_entries;
    std::shared_ptr<const std::string> m_path;
};

} // namespace jet
