// The cursor of a SELECT: pulls rows from the plan's sources through WHERE
// and the select list. Grouping, ORDER BY and TOP PERCENT need every row
// first, so those queries are worked out in memory on the first Next;
// DISTINCT alone keeps only the rows already returned.
#pragma once

#include "SelectPlan.h"

#include <memory>

namespace jet::sql {

// Runs the plan: the cursor reads the plan's sources and keeps the plan's
// bindings, so the plan must outlive it.
std::unique_ptr<ResultCursor> OpenSelectCursor(SelectPlan& plan, const EvalFrame* outer);

} // namespace jet::sql
