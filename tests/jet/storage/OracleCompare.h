// Compares a value the engine read with the same cell as an oracle printed
// it, tolerating only the differences in form: mdb-export's text (Yes/No as
// 1/0, numbers in its own precision, dates to the second, hex in either case)
// and mdb-reader's JSON (numbers, ISO dates to the millisecond, decimals as
// text). Everything else must match exactly.
#pragma once

#include "MiniJson.h"
#include "TableDef.h"
#include "Value.h"

#include <optional>
#include <string>

namespace jet::test {

// Our value in the canonical text of the tests: null = nullopt, Yes/No 1/0,
// exact decimals without trailing zeros, dates "YYYY-MM-DD HH:MM:SS.mmm",
// GUIDs "{...}" and bytes as uppercase hex, text as UTF-8.
std::optional<std::string> CanonicalText(const Value& value);

// Why the engine's value differs from mdb-export's cell, or empty if it does not.
std::string DiffMdbExport(const Value& ours, const ColumnDef& column, const std::optional<std::string>& cell);

// Why the engine's value differs from mdb-reader's cell, or empty if it does not.
std::string DiffMdbReader(const Value& ours, const ColumnDef& column, const Json& cell);

} // namespace jet::test
