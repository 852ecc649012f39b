// Chooses an index lookup for a WHERE clause: when one of its AND-ed terms
// compares a column with a value fixed for the query (a literal, a
// parameter, a column of an enclosing query) - "column = value", "<", "<=",
// ">", ">=" or BETWEEN - and an index starts with that column, the rows are
// read through the index instead of a full scan. Equality is preferred to
// a range. The WHERE clause is still applied to every row read, so the
// choice only ever changes speed, never the result.
#pragma once

#include "Binder.h"

#include <optional>

namespace jet::sql {

struct IndexSeek {
    std::u16string index;
    ColumnDef column;        // the indexed column, to convert the bounds
    const Expr* low = nullptr; // bound expressions; null leaves a side open
    bool lowInclusive = true;
    const Expr* high = nullptr;
    bool highInclusive = true;
};

// where must be bound against layout (the table's own row at depth 0).
std::optional<IndexSeek> ChooseIndexSeek(const TableDef& table, const Layout& layout, const Expr* where);

// Opens the table's rows: through the index when a seek is given and its
// bounds convert exactly to the column type, else a full scan. A Null
// bound yields no rows (no comparison with Null is true).
std::unique_ptr<RowCursor> OpenRows(TableStore& store, const std::u16string& table,
                                    const std::optional<IndexSeek>& seek, const Evaluator& evaluator,
                                    const EvalFrame* outer);

} // namespace jet::sql
