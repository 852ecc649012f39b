// The public face of jet/index: index keys, B-tree search and maintenance,
// and the switch that makes every table writer keep its indexes exact.
//
//   jet::EnableIndexMaintenance();           // once, before writing rows
//   IndexLookup lookup(db.GetPager(), def, "PrimaryKey", db.GetFormat());
//   for (RowPointer row : lookup.Equal({Value{std::int64_t{42}}})) ...
#pragma once

#include "IndexLookup.h"
#include "IndexTree.h"
#include "KeyEncoder.h"
#include "TableIndexes.h"

namespace jet {

// Installs the index layer as the maintainer DatabaseWriter gives every user
// table it opens (IndexMaintainer.h). Safe to call more than once.
void EnableIndexMaintenance();

} // namespace jet
