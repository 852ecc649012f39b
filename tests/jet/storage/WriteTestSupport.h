// Shared by the write-side storage tests: a scratch folder per test, reading
// a table back through the engine, and the check every written file must
// pass: mdbtools and mdb-reader list the same tables and read the same
// columns and values as the engine.
#pragma once

#include "Database.h"
#include "TableDef.h"
#include "Value.h"

#include <string>
#include <vector>

namespace jet::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

struct TableRows {
    TableDef def;
    std::vector<RowPointer> pointers;
    std::vector<std::vector<Value>> rows;
};

TableRows ReadTableRows(const Database& db, std::u16string_view table);
std::uint64_t FileSize(const std::string& path);

// Reopens path read-only and checks every table against mdb-tables,
// mdb-export and mdb-reader (gtest failures name table, row and column).
// mdb-reader needs minutes for a 10 MB long value, so big files skip it.
void ExpectOraclesAgree(const std::string& path, const std::string& password = {}, bool withMdbReader = true);

} // namespace jet::test
