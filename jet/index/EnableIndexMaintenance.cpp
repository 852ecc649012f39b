// Connects storage's TableWriter hook to TableIndexes.
#include "Index.h"

namespace jet {

void EnableIndexMaintenance() {
    SetDefaultIndexMaintainerFactory(
        [](Pager& pager, PageAllocator& allocator, const Format& format, TableDef& table) -> std::unique_ptr<IndexMaintainer> {
            return std::make_unique<TableIndexes>(pager, allocator, format, table);
        });
}

} // namespace jet
