// Shared by the tests that change indexes: the check that every index of a
// table, walked whole, holds exactly the table's rows in key order.
#pragma once

#include "Database.h"
#include "Index.h"
#include "TableScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace jet::test {

inline void ExpectIndexesMatchRows(const Database& db, const TableDef& def) {
    for (const RealIndexDef& index : def.realIndexes) {
        SCOPED_TRACE("index " + std::to_string(index.number));
        const KeyEncoder encoder(def, index, db.GetFormat());
        std::vector<KeyBytes> expected;
        TableScan scan(db.GetPager(), def, db.GetFormat());
        while (scan.Next()) {
            std::vector<Value> values;
            scan.ReadValues(values);
            if (index.IgnoresNulls() && encoder.AllNull(values)) continue;
            KeyBytes key;
            encoder.Encode(values, key);
            index_entry::AppendRowPointer(key, scan.Current());
            expected.push_back(std::move(key));
        }
        std::sort(expected.begin(), expected.end());
        std::vector<KeyBytes> stored;
        IndexTree tree(const_cast<Pager&>(db.GetPager()), nullptr, def, index);
        ASSERT_NO_THROW(tree.Check([&](std::span<const std::uint8_t> key, RowPointer row) {
            KeyBytes entry(key.begin(), key.end());
            index_entry::AppendRowPointer(entry, row);
            stored.push_back(std::move(entry));
        }));
        ASSERT_EQ(stored, expected);
    }
}

} // namespace jet::test
