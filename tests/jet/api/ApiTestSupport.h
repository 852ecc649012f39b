// Helpers for the connection API tests: open a connection on a file in a
// scratch folder and render a cursor's rows as "a|b|c" lines.
#pragma once

#include "Jet.h"
#include "OracleReaders.h"
#include "Text.h"
#include "WriteTestSupport.h"

#include <string>
#include <vector>

namespace jet::test {

inline std::u16string U(const std::string& text) { return sql::FromUtf8(text); }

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
