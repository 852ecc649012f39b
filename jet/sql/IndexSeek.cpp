#include "IndexSeek.h"

#include "Functions.h"
#include "SqlError.h"
#include "Text.h"
#include "ValueConversion.h"

namespace jet::sql {

namespace {

bool IsConstantForQuery(const Expr& expr) {
    if (expr.kind == ExprKind::Column) return expr.boundDepth > 0;
    if (expr.kind == ExprKind::InSubquery || expr.kind == ExprKind::Exists || expr.kind == ExprKind::Subquery)
        return false;
    if (expr.kind == ExprKind::Function) {
        AggregateKind kind;
        if (FindAggregate(expr.name, kind)) return false;
    }
    for (const auto& arg : expr.args)
        if (!IsConstantForQuery(*arg)) return false;
    return true;
}

void CollectConjuncts(const Expr& expr, std::vector<const Expr*>& out) {
    if (expr.kind == ExprKind::Binary && expr.binaryOp == BinaryOp::And) {
        CollectConjuncts(*expr.args[0], out);
        CollectConjuncts(*expr.args[1], out);
    } else {
        out.push_back(&expr);
    }
}

class EmptyCursor : public RowCursor {
public:
    bool Next() override { return false; }
    RowId Id() const override { return RowId{}; }
    const Row& Values() const override { return m_row; }

private:
    Row m_row;
};

} // namespace

std::optional<IndexSeek> ChooseIndexSeek(const TableDef& table, const Layout& layout, const Expr* where) {
    if (!where) return std::nullopt;
    std::vector<const Expr*> conjuncts;
    CollectConjuncts(*where, conjuncts);
    for (const Expr* conjunct : conjuncts) {
        if (conjunct->kind != ExprKind::Binary || conjunct->binaryOp != BinaryOp::Equal) continue;
        for (std::size_t side = 0; side < 2; ++side) {
            const Expr& column = *conjunct->args[side];
            const Expr& key = *conjunct->args[1 - side];
            if (column.kind != ExprKind::Column || column.boundDepth != 0 || !IsConstantForQuery(key)) continue;
            const ColumnDef& def = layout[static_cast<std::size_t>(column.boundSlot)].column;
            for (const auto& index : table.indexes)
                if (!index.columns.empty() && EqualsNoCase(index.columns[0].name, def.name))
                    return IndexSeek{index.name, &key, def};
        }
    }
    return std::nullopt;
}

std::unique_ptr<RowCursor> OpenRows(TableStore& store, const std::u16string& table,
                                    const std::optional<IndexSeek>& seek, const Evaluator& evaluator,
                                    const EvalFrame* outer) {
    if (seek) {
        const EvalFrame keyFrame{nullptr, nullptr, nullptr, outer};
        const Value key = evaluator.Eval(*seek->key, keyFrame);
        if (IsNull(key)) return std::make_unique<EmptyCursor>();
        try {
            const Value converted = ConvertForColumn(key, seek->column, table);
            KeyRange range;
            range.low = {converted};
            range.high = {converted};
            if (auto cursor = store.SeekIndex(table, seek->index, range)) return cursor;
        } catch (const SqlError&) {
            // A key that does not convert is left to the WHERE clause, which
            // reports it the way a scan would.
        }
    }
    return store.Scan(table);
}

} // namespace jet::sql
