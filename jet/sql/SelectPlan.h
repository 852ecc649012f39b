// A SELECT prepared for running: its FROM clause as a tree of row sources
// (table scans or index seeks, subqueries, nested-loop joins), its names
// bound, its aggregates numbered and its output columns named. Open runs
// it and returns a cursor that pulls rows through the tree; only sorting,
// grouping, DISTINCT and TOP PERCENT keep rows in memory.
#pragma once

#include "Binder.h"
#include "ResultCursor.h"

#include <memory>

namespace jet::sql {

class RowSource;
class TableSource;

class SelectPlan {
public:
    // outers: the layouts of the enclosing queries, innermost first.
    SelectPlan(TableStore& store, std::shared_ptr<const SelectStatement> select,
               std::shared_ptr<const Parameters> parameters, std::vector<const Layout*> outers);
    ~SelectPlan();

    const std::vector<ResultColumn>& Columns() const { return m_columns; }
    // The output as a layout, for a subquery used in FROM under an alias.
    Layout OutputLayout(const std::u16string& alias) const;
    int MaxOuterDepth() const { return m_binder.MaxOuterDepth(); }
    // Names of the tables this query (and its subqueries in FROM) reads.
    const std::vector<std::u16string>& TablesRead() const { return m_tablesRead; }

    // The cursor uses the plan: keep the plan alive while the cursor is.
    std::unique_ptr<ResultCursor> Open(const EvalFrame* outer);


private:
    friend class SelectCursor;
    struct OutputItem {
        const Expr* expr = nullptr; // null: a slot copied as it is (from *)
        int slot = -1;
    };

    std::unique_ptr<RowSource> BuildSource(const FromItem& item, Layout& layout);
    void ExpandSelectList();
    void PlanIndexSeek();
    void CheckGrouping() const;
    void CheckDistinctOrder() const;
    ColumnType InferType(const Expr& expr) const;

    std::shared_ptr<const SelectStatement> m_select;
    Binder m_binder;
    Layout m_layout;
    std::unique_ptr<RowSource> m_source;
    std::vector<OutputItem> m_output;
    std::vector<ResultColumn> m_columns;
    std::vector<const Expr*> m_aggregates;
    bool m_isAggregate = false;
    std::vector<std::u16string> m_tablesRead;
    int m_tableCount = 0;
    static constexpr int kMaxTablesInQuery = 32;
    std::vector<std::unique_ptr<Layout>> m_joinLayouts;
    TableSource* m_singleTable = nullptr; // for an index seek on WHERE col = value
};

// Runs a SELECT statement and returns its cursor, which owns the plan.
std::unique_ptr<ResultCursor> RunSelect(TableStore& store, std::shared_ptr<const SelectStatement> select,
                                        std::shared_ptr<const Parameters> parameters);

} // namespace jet::sql
