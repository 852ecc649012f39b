// Where a parametrised SQL test keeps its tables: in memory (MemoryStore) or
// in a new .mdb or .accdb file (FileStore), so one table of cases checks
// the executor on every store.
#pragma once

#include "DatabaseCreator.h"
#include "FileStore.h"
#include "MemoryStore.h"
#include "WriteTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace jet::sql::test {

struct StoreKind {
    const char* name;
    const char* extension; // "" = in memory
};

inline const StoreKind kStoreKinds[] = {{"Memory", ""}, {"Jet4", ".mdb"}, {"Ace", ".accdb"}};

inline std::string StoreKindName(const ::testing::TestParamInfo<StoreKind>& info) { return info.param.name; }

class TestStore {
public:
    explicit TestStore(const StoreKind& kind) {
        if (*kind.extension == '\0') {
            m_store = std::make_unique<MemoryStore>();
            return;
        }
        m_database = DatabaseCreator::Create(m_scratch.File(std::string("store") + kind.extension));
        m_store = std::make_unique<FileStore>(*m_database);
    }
    TableStore& Get() { return *m_store; }

private:
    jet::test::ScratchDir m_scratch;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<TableStore> m_store;
};

} // namespace jet::sql::test
