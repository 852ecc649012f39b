// Fuzz target: open an arbitrary byte image as a database and read
// everything in it (catalog, every table definition, every row and value).
// Any input must end in success or a jet::Error: never a crash, a hang or
// unbounded memory.
#include "Database.h"
#include "MemoryFileIo.h"
#include "TableScan.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        auto io = std::make_unique<jet::MemoryFileIo>("fuzz.mdb", std::vector<std::uint8_t>(data, data + size));
        jet::OpenOptions options;
        options.cachePages = 64;
        auto db = jet::Database::Open(std::move(io), options);
        std::vector<jet::Value> values;
        for (const jet::CatalogEntry* entry : db->GetCatalog().Tables()) {
            if (!entry->IsLocalTable()) continue;
            try {
                db->GetCatalog().PropertiesOf(*entry);
                const jet::TableDef def = jet::TableDef::Read(db->GetPager(), entry->TdefPage());
                jet::TableScan scan(db->GetPager(), def, db->GetFormat());
                while (scan.Next()) scan.ReadValues(values);
            } catch (const jet::Error&) {
                // a damaged table; the others are still read
            }
        }
    } catch (const jet::Error&) {
    }
    return 0;
}
