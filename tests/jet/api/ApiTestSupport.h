// Helpers for the connection API tests: open a connection on a file in a
// scratch folder (or on a copy of an Access-written sample) and render a
// cursor's rows as "a|b|c" lines.
#pragma once

#include "Jet.h"
#include "OracleReaders.h"
#include "Text.h"
#include "WriteTestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace jet::test {

inline std::u16string U(const std::string& text) { return sql::FromUtf8(text); }

// A writable copy of a sample database in the scratch folder.
inline std::string CopySample(const ScratchDir& scratch, const std::string& name) {
    const std::string target = scratch.File(name);
    std::filesystem::copy_file(std::string(LARKSPAN_SAMPLES_DIR) + "/" + name, target);
    std::filesystem::permissions(target, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return target;
}

inline void OpenFile(Connection& connection, const std::string& path, bool create = true) {
    ConnectionOptions options;
    options.database = path;
    options.createIfMissing = create;
    connection.Open(options);
}

inline std::vector<std::string> Lines(ResultCursor& rows) {
    std::vector<std::string> lines;
    while (rows.Next()) {
        std::string line;
        for (std::size_t i = 0; i < rows.ColumnCount(); ++i)
            line += (i ? "|" : "") + (rows.IsNull(i) ? std::string("Null") : sql::ToUtf8(rows.Text(i)));
        lines.push_back(line);
    }
    return lines;
}

inline std::vector<std::string> QueryLines(Connection& connection, const std::string& sql) {
    return Lines(*connection.Query(U(sql)));
}

} // namespace jet::test
