// The engine's own catalog tables, as Access's database engine creates them
// in a new file (jet-format.md 9.1-9.3, 10.3; every column, flag and index
// below was read from adox_jet4.mdb and empty2007.accdb):
//
//  MSysObjects        one row per object; TDEF always on page 2
//  MSysACEs           access control entries (object id, masked SID, rights)
//  MSysQueries        saved queries (empty in a new file)
//  MSysRelationships  relationships (empty in a new file)
// ACE files add MSysComplexColumns and nine empty MSysComplexType_* template
// tables that multi-value and attachment fields refer to.
//
// Column flags differ from user tables: fixed 0x13, variable 0x12, the SID
// columns 0x32; text is never compressed; the column ordinal is 0.
#pragma once

#include "DatabaseHeader.h"
#include "TableDef.h"

#include <cstdint>
#include <string>
#include <vector>

namespace jet {

struct SystemTable {
    std::u16string name;
    TableDef def;          // columns and indexes; no pages assigned yet
    std::uint32_t objectFlags = 0x80000000; // MSysObjects.Flags
    bool hasOwner = true;  // MSysObjects.Owner set (02 03) or null
};

class SystemTables {
public:
    static constexpr std::uint32_t kEngineObject = 0x80000000;
    static constexpr std::uint32_t kComplexTemplate = 0x80030000;

    // In creation order; the first is MSysObjects (it must land on page 2).
    static std::vector<SystemTable> ForNewDatabase(bool ace, SortOrder sortOrder);
};

} // namespace jet
