// Helpers shared by the SQL tests: run statements on a store and render
// rows as "a|b|c" text so expected results read the way they were written
// down by hand.
#pragma once

#include "Sql.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace jet::sql::test {

inline std::string Render(const Value& value) {
    if (IsNull(value)) return "Null";
    return ToUtf8(ToText(value));
}

inline std::string RenderRow(const Row& row) {
    std::string out;
    for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + Render(row[i]);
    return out;
}

inline std::vector<std::string> Rows(ResultCursor& cursor) {
    std::vector<std::string> rows;
    while (cursor.Next()) rows.push_back(RenderRow(cursor.Current()));
    return rows;
}

inline std::vector<std::string> Query(Executor& executor, const std::string& sql, const Parameters& p = {}) {
    StatementResult result = executor.ExecuteScript(FromUtf8(sql), p);
    if (!result.rows) return {};
    return Rows(*result.rows);
}

inline std::int64_t Exec(Executor& executor, const std::string& sql, const Parameters& p = {}) {
    return executor.ExecuteScript(FromUtf8(sql), p).rowsAffected;
}

// Every table with its design and rows, for "the store is unchanged" checks.
inline std::string Dump(TableStore& store) {
    std::string out;
    for (const auto& name : store.TableNames()) {
        const auto table = store.FindTable(name);
        out += ToUtf8(name) + "(";
        for (const auto& column : table->columns)
            out += ToUtf8(column.name) + ":" + std::to_string(static_cast<int>(column.type)) + ",";
        out += ") indexes:";
        for (const auto& index : table->indexes) out += ToUtf8(index.name) + ",";
        out += "\n";
        auto cursor = store.Scan(name);
        while (cursor->Next()) out += "  " + RenderRow(cursor->Values()) + "\n";
    }
    return out;
}

// The message of the error a statement raises, or "" when it succeeds.
inline std::string ErrorOf(Executor& executor, const std::string& sql) {
    try {
        auto result = executor.ExecuteScript(FromUtf8(sql));
        if (result.rows)
            while (result.rows->Next()) {
            }
    } catch (const Error& error) {
        return error.what();
    }
    return "";
}

} // namespace jet::sql::test
