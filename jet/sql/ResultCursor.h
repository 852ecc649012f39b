// Rows returned by a SELECT, pulled one at a time. A cursor reads from the
// store as it is pulled; only ORDER BY, GROUP BY, DISTINCT and TOP PERCENT
// hold rows in memory. Keep the store unchanged while a cursor is open.
#pragma once

#include "TableStore.h"

#include <string>
#include <vector>

namespace jet::sql {

struct ResultColumn {
    std::u16string name;
    ColumnType type = ColumnType::Text;
};

class ResultCursor {
public:
    virtual ~ResultCursor() = default;
    virtual const std::vector<ResultColumn>& Columns() const = 0;
    // Moves to the next row; false at the end. Errors in expressions
    // (type mismatch, division by zero) are raised here as SqlError.
    virtual bool Next() = 0;
    virtual const Row& Current() const = 0;
};

} // namespace jet::sql
