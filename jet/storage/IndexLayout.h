// Turns an IndexSpec into the table definition's index entries (TableDef.h,
// jet-format.md 3.3 items 4-6): one logical index, stored in a real index.
// Logical indexes with the same columns, directions and flags share one
// real index, as Access and Jackcess do. Real index flags as Access writes
// them: 0x80 always, 0x01 unique, 0x02 ignore nulls, 0x08 required; a
// primary key is unique and required (0x89) with logical index type 1.
// The pages (root, usage map) are assigned when the table is written.
#pragma once

#include "Error.h"
#include "TableDef.h"
#include "TableSpec.h"
#include "Utf8.h"

#include <string>

namespace jet {

class IndexLayout {
public:
    static constexpr std::size_t kMaxIndexColumns = 10;
    static constexpr std::size_t kMaxNameLength = 64;

    // Appends the index to def; returns the number of its real index (a new
    // one, or one shared with an existing logical index).
    static std::uint32_t Add(TableDef& def, const IndexSpec& spec) {
        const std::string name = ToUtf8(spec.name);
        if (spec.name.empty() || spec.name.size() > kMaxNameLength)
            throw Error("An index name must have 1 to " + std::to_string(kMaxNameLength) + " characters");
        for (const LogicalIndexDef& existing : def.logicalIndexes) {
            if (SameName(existing.name, spec.name)) throw Error("The table already has an index named '" + name + "'");
            if (spec.primaryKey && existing.IsPrimaryKey())
                throw Error("The table already has a primary key ('" + ToUtf8(existing.name) + "')");
        }
        if (spec.columns.empty() || spec.columns.size() > kMaxIndexColumns)
            throw Error("Index '" + name + "' must have 1 to " + std::to_string(kMaxIndexColumns) + " columns");

        RealIndexDef real;
        for (const IndexColumnSpec& columnSpec : spec.columns) {
            const ColumnDef* column = def.FindColumn(columnSpec.column);
            if (!column)
                throw Error("Index '" + name + "' names column '" + ToUtf8(columnSpec.column) +
                            "', which the table does not have");
            switch (column->Type()) {
            case ColumnType::OleObject:
            case ColumnType::Memo:
            case ColumnType::Complex:
                throw Error("Index '" + name + "' cannot include column '" + ToUtf8(column->name) +
                            "': Memo, OLE Object and multi-value columns cannot be indexed");
            default: break;
            }
            for (const IndexColumn& taken : real.columns)
                if (taken.columnNumber == column->columnNumber)
                    throw Error("Index '" + name + "' names column '" + ToUtf8(column->name) + "' twice");
            real.columns.push_back({column->columnNumber, columnSpec.ascending});
        }
        real.flags = RealIndexDef::kFlagAccess2000;
        if (spec.primaryKey || spec.unique) real.flags |= RealIndexDef::kFlagUnique;
        if (spec.primaryKey || spec.required) real.flags |= RealIndexDef::kFlagRequired;
        if (spec.ignoreNulls && !spec.primaryKey) real.flags |= RealIndexDef::kFlagIgnoreNulls;

        std::uint32_t realNumber = static_cast<std::uint32_t>(def.realIndexes.size());
        for (const RealIndexDef& existing : def.realIndexes)
            if (existing.columns == real.columns && existing.flags == real.flags) realNumber = existing.number;
        if (realNumber == def.realIndexes.size()) {
            real.number = realNumber;
            def.realIndexes.push_back(real);
        }

        LogicalIndexDef logical;
        logical.name = spec.name;
        logical.number = static_cast<std::uint32_t>(def.logicalIndexes.size());
        logical.realIndex = realNumber;
        logical.indexType = spec.primaryKey ? LogicalIndexDef::kTypePrimaryKey : LogicalIndexDef::kTypeNormal;
        def.logicalIndexes.push_back(logical);
        return realNumber;
    }
};

} // namespace jet
