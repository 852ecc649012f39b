#include "RowSources.h"

#include "SelectPlan.h"

namespace jet::sql {

namespace {

bool IsTextType(ColumnType t) { return t == ColumnType::Text || t == ColumnType::Memo; }

void Conjuncts(const Expr& expr, std::vector<const Expr*>& out) {
    if (expr.kind == ExprKind::Binary && expr.binaryOp == BinaryOp::And) {
        Conjuncts(*expr.args[0], out);
        Conjuncts(*expr.args[1], out);
    } else {
        out.push_back(&expr);
    }
}

} // namespace

std::optional<JoinKey> ChooseJoinKey(const Expr& on, const Layout& layout, std::size_t leftWidth, JoinKind kind) {
    std::vector<const Expr*> terms;
    Conjuncts(on, terms);
    for (const Expr* term : terms) {
        if (term->kind != ExprKind::Binary || term->binaryOp != BinaryOp::Equal) continue;
        const Expr& a = *term->args[0];
        const Expr& b = *term->args[1];
        if (a.kind != ExprKind::Column || b.kind != ExprKind::Column || a.boundDepth != 0 || b.boundDepth != 0)
            continue;
        auto leftSlot = static_cast<std::size_t>(a.boundSlot), rightSlot = static_cast<std::size_t>(b.boundSlot);
        if (leftSlot >= leftWidth) std::swap(leftSlot, rightSlot);
        if (leftSlot >= leftWidth || rightSlot < leftWidth) continue;
        const ColumnType lt = layout[leftSlot].column.type, rt = layout[rightSlot].column.type;
        const bool bothText = IsTextType(lt) && IsTextType(rt);
        const bool bothNumbers = !IsTextType(lt) && !IsTextType(rt) && lt != ColumnType::Binary &&
                                 lt != ColumnType::OleObject && lt != ColumnType::Guid && rt != ColumnType::Binary &&
                                 rt != ColumnType::OleObject && rt != ColumnType::Guid;
        if (!bothText && !bothNumbers) continue;
        if (kind == JoinKind::Right) return JoinKey{rightSlot - leftWidth, leftSlot};
        return JoinKey{leftSlot, rightSlot - leftWidth};
    }
    return std::nullopt;
}


SubquerySource::SubquerySource(std::unique_ptr<SelectPlan> plan) : m_plan(std::move(plan)) {}
SubquerySource::~SubquerySource() = default;
void SubquerySource::Open(const EvalFrame* outer) { m_cursor = m_plan->Open(outer); }
bool SubquerySource::Next() { return m_cursor->Next(); }
const Row& SubquerySource::Current() const { return m_cursor->Current(); }

} // namespace jet::sql
