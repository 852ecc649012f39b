#include "SelectPlan.h"

#include "Functions.h"
#include "IndexSeek.h"
#include "SqlError.h"
#include "Text.h"
#include "ValueConversion.h"
#include "ValueOps.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_map>

namespace jet::sql {

namespace {

constexpr const char* kCannotFindTable =
    "The database engine cannot find the input table or query '%'. Make sure it exists and that its name is "
    "spelled correctly.";

std::string WithName(const char* pattern, std::u16string_view name) {
    std::string text = pattern;
    text.replace(text.find('%'), 1, ToUtf8(name));
    return text;
}

struct RowLess {
    bool operator()(const Row& a, const Row& b) const {
        const std::size_t n = std::min(a.size(), b.size());
        for (std::size_t i = 0; i < n; ++i) {
            const int c = SortCompare(a[i], b[i]);
            if (c != 0) return c < 0;
        }
        return a.size() < b.size();
    }
};

bool SameExpr(const Expr& a, const Expr& b) {
    if (a.kind != b.kind || a.args.size() != b.args.size()) return false;
    switch (a.kind) {
    case ExprKind::Column:
        return a.boundDepth == b.boundDepth && a.boundSlot == b.boundSlot;
    case ExprKind::Literal:
        return a.literal.index() == b.literal.index() && SortCompare(a.literal, b.literal) == 0;
    case ExprKind::Parameter:
        return a.parameterIndex == b.parameterIndex && EqualsNoCase(a.name, b.name);
    case ExprKind::Function:
        if (!EqualsNoCase(a.name, b.name)) return false;
        break;
    case ExprKind::Unary:
        if (a.unaryOp != b.unaryOp) return false;
        break;
    case ExprKind::Binary:
        if (a.binaryOp != b.binaryOp) return false;
        break;
    case ExprKind::Like:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::IsNull:
        if (a.negated != b.negated) return false;
        break;
    default:
        return false;
    }
    for (std::size_t i = 0; i < a.args.size(); ++i)
        if (!SameExpr(*a.args[i], *b.args[i])) return false;
    return true;
}

ColumnType TypeOfValue(const Value& v) {
    switch (v.index()) {
    case 1: return ColumnType::Boolean;
    case 2: return ColumnType::Long;
    case 3: return ColumnType::Double;
    case 4: return ColumnType::Decimal;
    case 5: return ColumnType::DateTime;
    case 6: return ColumnType::Guid;
    case 8: return ColumnType::OleObject;
    default: return ColumnType::Text;
    }
}

bool IsWholeType(ColumnType t) {
    return t == ColumnType::Byte || t == ColumnType::Integer || t == ColumnType::Long || t == ColumnType::BigInt ||
           t == ColumnType::Boolean;
}

bool IsTextType(ColumnType t) { return t == ColumnType::Text || t == ColumnType::Memo; }

// The columns an equality in ON compares, one on each side: the join then
// reads the inner side once per Open into a hash table instead of once per
// driving row. The hash only narrows the candidates; ON is still evaluated
// on each, so the key just has to give equal hashes to values that compare
// equal (text folded to one case, numbers and dates as doubles).
struct JoinKey {
    std::size_t driverSlot; // in the driving side's own row
    std::size_t innerSlot;  // in the inner side's own row
};


// An equality of a left-side column with a right-side column of the same
// kind (text with text, number or date with number or date) in the AND-ed
// terms of ON; the driving side is the right one for a RIGHT JOIN.
std::optional<JoinKey> ChooseJoinKey(const Expr& on, const Layout& layout, std::size_t leftWidth,
                                            JoinKind kind);

} // namespace

// ---- row sources -----------------------------------------------------------

class SelectPlan::Source {
public:
    virtual ~Source() = default;
    // (Re)starts the source; outer is the frame of the enclosing query.
    virtual void Open(const EvalFrame* outer) = 0;
    virtual bool Next() = 0;
    virtual const Row& Current() const = 0;
};

class TableSource : public SelectPlan::Source {
public:
    TableSource(TableStore& store, std::u16string table, const Evaluator& evaluator)
        : m_store(store), m_table(std::move(table)), m_evaluator(evaluator) {}

    void SetSeek(std::optional<IndexSeek> seek) { m_seek = std::move(seek); }
    void Open(const EvalFrame* outer) override { m_cursor = OpenRows(m_store, m_table, m_seek, m_evaluator, outer); }
    bool Next() override { return m_cursor->Next(); }
    const Row& Current() const override { return m_cursor->Values(); }

private:
    TableStore& m_store;
    std::u16string m_table;
    const Evaluator& m_evaluator;
    std::optional<IndexSeek> m_seek;
    std::unique_ptr<RowCursor> m_cursor;
};

class SubquerySource : public SelectPlan::Source {
public:
    explicit SubquerySource(std::unique_ptr<SelectPlan> plan) : m_plan(std::move(plan)) {}
    void Open(const EvalFrame* outer) override { m_cursor = m_plan->Open(outer); }
    bool Next() override { return m_cursor->Next(); }
    const Row& Current() const override { return m_cursor->Current(); }

private:
    std::unique_ptr<SelectPlan> m_plan;
    std::unique_ptr<ResultCursor> m_cursor;
};

// A SELECT without FROM reads one empty row.
class SingleRowSource : public SelectPlan::Source {
public:
    void Open(const EvalFrame*) override { m_done = false; }
    bool Next() override {
        if (m_done) return false;
        m_done = true;
        return true;
    }
    const Row& Current() const override { return m_row; }

private:
    bool m_done = false;
    Row m_row;
};

// Joins. The driving side is the left one, or the right one for a RIGHT
// JOIN; rows always come out as left columns then right columns.
class JoinSource : public SelectPlan::Source {
public:
    JoinSource(std::unique_ptr<SelectPlan::Source> left, std::size_t leftWidth,
               std::unique_ptr<SelectPlan::Source> right, std::size_t rightWidth, JoinKind kind, const Expr* on,
               const Evaluator& evaluator, std::optional<JoinKey> key = std::nullopt)
        : m_left(std::move(left)), m_right(std::move(right)), m_leftWidth(leftWidth), m_rightWidth(rightWidth),
          m_kind(kind), m_on(on), m_evaluator(evaluator), m_key(key) {}

    void Open(const EvalFrame* outer) override {
        m_outer = outer;
        Driver().Open(outer);
        m_haveDriverRow = false;
        if (m_key) {
            m_innerRows.clear();
            m_hash.clear();
            Inner().Open(outer);
            while (Inner().Next()) {
                const Row& row = Inner().Current();
                if (IsNull(row[m_key->innerSlot])) continue; // Null never equals anything
                m_hash.emplace(HashKey(row[m_key->innerSlot]), m_innerRows.size());
                m_innerRows.push_back(row);
            }
        }
    }

    bool Next() override {
        while (true) {
            if (!m_haveDriverRow) {
                if (!Driver().Next()) return false;
                m_haveDriverRow = true;
                m_matched = false;
                StartInner();
            }
            while (const Row* inner = NextInner()) {
                if (m_kind == JoinKind::Right) Combine(inner, &Driver().Current());
                else Combine(&Driver().Current(), inner);
                const EvalFrame frame{&m_current, nullptr, nullptr, m_outer};
                if (!m_on || m_evaluator.IsTrue(*m_on, frame)) {
                    m_matched = true;
                    return true;
                }
            }
            m_haveDriverRow = false;
            if ((m_kind == JoinKind::Left || m_kind == JoinKind::Right) && !m_matched) {
                if (m_kind == JoinKind::Right) Combine(nullptr, &Driver().Current());
                else Combine(&Driver().Current(), nullptr);
                return true;
            }
        }
    }

    const Row& Current() const override { return m_current; }

private:
    Source& Driver() { return m_kind == JoinKind::Right ? *m_right : *m_left; }
    Source& Inner() { return m_kind == JoinKind::Right ? *m_left : *m_right; }

    static std::u16string HashKey(const Value& value) {
        if (IsText(value)) return u"t" + Fold(std::get<std::u16string>(value));
        if (IsNumeric(value) || std::holds_alternative<DateTime>(value)) {
            const double d = std::holds_alternative<DateTime>(value) ? std::get<DateTime>(value).oleDate
                                                                      : ToDouble(value);
            std::u16string key(1 + sizeof d / 2, u'n');
            std::memcpy(&key[1], &d, sizeof d);
            return key;
        }
        return u"o" + ToText(value);
    }

    void StartInner() {
        if (!m_key) {
            Inner().Open(m_outer);
            return;
        }
        m_candidates.clear();
        m_nextCandidate = 0;
        const Value& key = Driver().Current()[m_key->driverSlot];
        if (IsNull(key)) return;
        const auto [first, last] = m_hash.equal_range(HashKey(key));
        for (auto it = first; it != last; ++it) m_candidates.push_back(it->second);
        std::sort(m_candidates.begin(), m_candidates.end()); // inner rows in their own order
    }

    const Row* NextInner() {
        if (!m_key) return Inner().Next() ? &Inner().Current() : nullptr;
        if (m_nextCandidate >= m_candidates.size()) return nullptr;
        return &m_innerRows[m_candidates[m_nextCandidate++]];
    }

    void Combine(const Row* left, const Row* right) {
        m_current.clear();
        m_current.reserve(m_leftWidth + m_rightWidth);
        if (left) m_current.insert(m_current.end(), left->begin(), left->end());
        else m_current.resize(m_leftWidth);
        if (right) m_current.insert(m_current.end(), right->begin(), right->end());
        else m_current.resize(m_leftWidth + m_rightWidth);
    }

    std::unique_ptr<Source> m_left, m_right;
    std::size_t m_leftWidth, m_rightWidth;
    JoinKind m_kind;
    const Expr* m_on;
    const Evaluator& m_evaluator;
    std::optional<JoinKey> m_key;
    const EvalFrame* m_outer = nullptr;
    bool m_haveDriverRow = false;
    bool m_matched = false;
    Row m_current;
    std::vector<Row> m_innerRows;
    std::unordered_multimap<std::u16string, std::size_t> m_hash;
    std::vector<std::size_t> m_candidates;
    std::size_t m_nextCandidate = 0;
};

// ---- the cursor --------------------------------------------------------------

class SelectCursor : public ResultCursor {
public:
    SelectCursor(SelectPlan& plan, const EvalFrame* outer) : m_plan(plan), m_outer(outer) {
        const SelectStatement& select = *plan.m_select;
        m_plan.m_source->Open(outer);
        if (select.top && !select.top->percent && select.top->count < 1e18)
            m_limit = static_cast<std::size_t>(select.top->count);
        m_materialize = plan.m_isAggregate || !select.orderBy.empty() || (select.top && select.top->percent);
    }

    const std::vector<ResultColumn>& Columns() const override { return m_plan.m_columns; }
    const Row& Current() const override { return m_current; }

    bool Next() override {
        if (m_materialize) {
            if (!m_materialized) Materialize();
            if (m_position >= m_rows.size()) return false;
            m_current = std::move(m_rows[m_position++]);
            return true;
        }
        while (m_emitted < m_limit) {
            if (!NextSourceRow()) return false;
            const EvalFrame frame{&m_plan.m_source->Current(), nullptr, nullptr, m_outer};
            m_current = Project(frame);
            if (m_plan.m_select->distinct && !m_seen.insert(m_current).second) continue;
            ++m_emitted;
            return true;
        }
        return false;
    }

private:
    struct Accumulator {
        AggregateKind kind = AggregateKind::Count;
        std::int64_t count = 0;
        Value value;
        bool any = false;
        double mean = 0, m2 = 0; // Welford's running variance
    };
    struct Group {
        Row representative;
        std::vector<Accumulator> accumulators;
    };
    struct Entry {
        Row keys;
        Row output;
    };

    const Evaluator& Eval() const { return m_plan.m_binder.Eval(); }

    bool NextSourceRow() {
        const Expr* where = m_plan.m_select->where.get();
        while (m_plan.m_source->Next()) {
            if (!where) return true;
            const EvalFrame frame{&m_plan.m_source->Current(), nullptr, nullptr, m_outer};
            if (Eval().IsTrue(*where, frame)) return true;
        }
        return false;
    }

    Row Project(const EvalFrame& frame) const {
        Row out;
        out.reserve(m_plan.m_output.size());
        for (const auto& item : m_plan.m_output) {
            if (item.expr) out.push_back(Eval().Eval(*item.expr, frame));
            else out.push_back((*frame.row)[static_cast<std::size_t>(item.slot)]);
        }
        return out;
    }

    void Accumulate(Accumulator& acc, const Expr& aggregate, const EvalFrame& frame) const {
        const Expr& arg = *aggregate.args[0];
        if (arg.kind == ExprKind::Star) {
            ++acc.count;
            return;
        }
        Value v = Eval().Eval(arg, frame);
        switch (acc.kind) {
        case AggregateKind::First:
            if (!acc.any) acc.value = std::move(v);
            acc.any = true;
            return;
        case AggregateKind::Last:
            acc.value = std::move(v);
            acc.any = true;
            return;
        default:
            break;
        }
        if (IsNull(v)) return;
        ++acc.count;
        switch (acc.kind) {
        case AggregateKind::Count:
            break;
        case AggregateKind::Sum: {
            Value number = ToNumber(v);
            acc.value = acc.any ? Add(acc.value, number) : number;
            break;
        }
        case AggregateKind::Avg:
        case AggregateKind::StDev:
        case AggregateKind::Var: {
            const double x = ToDouble(v);
            const double delta = x - acc.mean;
            acc.mean += delta / static_cast<double>(acc.count);
            acc.m2 += delta * (x - acc.mean);
            break;
        }
        case AggregateKind::Min:
            if (!acc.any || SortCompare(v, acc.value) < 0) acc.value = std::move(v);
            break;
        case AggregateKind::Max:
            if (!acc.any || SortCompare(v, acc.value) > 0) acc.value = std::move(v);
            break;
        default:
            break;
        }
        acc.any = true;
    }

    static Value Result(const Accumulator& acc) {
        switch (acc.kind) {
        case AggregateKind::Count: return acc.count;
        case AggregateKind::Avg: return acc.count ? Value{acc.mean} : Value{};
        case AggregateKind::Var:
            return acc.count > 1 ? Value{acc.m2 / static_cast<double>(acc.count - 1)} : Value{};
        case AggregateKind::StDev:
            return acc.count > 1 ? Value{std::sqrt(acc.m2 / static_cast<double>(acc.count - 1))} : Value{};
        default: return acc.any ? acc.value : Value{};
        }
    }

    // Calls visit(frame) for every row (or group) that reaches the select list.
    template <typename Visit>
    void ForEachFrame(Visit&& visit) {
        if (!m_plan.m_isAggregate) {
            while (NextSourceRow()) visit(EvalFrame{&m_plan.m_source->Current(), nullptr, nullptr, m_outer});
            return;
        }
        const auto& aggregates = m_plan.m_aggregates;
        const auto& groupBy = m_plan.m_select->groupBy;
        std::map<Row, std::size_t, RowLess> index;
        std::vector<Group> groups;
        auto newGroup = [&](const Row& representative) {
            Group group;
            group.representative = representative;
            for (const Expr* aggregate : aggregates) {
                Accumulator acc;
                FindAggregate(aggregate->name, acc.kind);
                group.accumulators.push_back(acc);
            }
            groups.push_back(std::move(group));
            return groups.size() - 1;
        };
        if (groupBy.empty()) newGroup(Row(m_plan.m_layout.size()));
        while (NextSourceRow()) {
            const Row& row = m_plan.m_source->Current();
            const EvalFrame frame{&row, nullptr, nullptr, m_outer};
            std::size_t g = 0;
            if (!groupBy.empty()) {
                Row key;
                key.reserve(groupBy.size());
                for (const auto& expr : groupBy) key.push_back(Eval().Eval(*expr, frame));
                const auto found = index.find(key);
                if (found == index.end()) {
                    g = newGroup(row);
                    index.emplace(std::move(key), g);
                } else {
                    g = found->second;
                }
            }
            for (std::size_t i = 0; i < aggregates.size(); ++i)
                Accumulate(groups[g].accumulators[i], *aggregates[i], frame);
        }
        // Groups come out in the order of their keys, as Access returns them.
        std::vector<std::size_t> order;
        if (groupBy.empty()) order.push_back(0);
        for (const auto& [key, g] : index) order.push_back(g);
        const Expr* having = m_plan.m_select->having.get();
        for (std::size_t g : order) {
            std::vector<Value> results;
            results.reserve(aggregates.size());
            for (const auto& acc : groups[g].accumulators) results.push_back(Result(acc));
            const EvalFrame frame{&groups[g].representative, &results, nullptr, m_outer};
            if (having && !Eval().IsTrue(*having, frame)) continue;
            visit(frame);
        }
    }

    void Materialize() {
        m_materialized = true;
        const SelectStatement& select = *m_plan.m_select;
        std::vector<Entry> entries;
        ForEachFrame([&](const EvalFrame& frame) {
            Entry entry;
            entry.output = Project(frame);
            EvalFrame withOutput = frame;
            withOutput.output = &entry.output;
            for (const auto& item : select.orderBy) entry.keys.push_back(Eval().Eval(*item.expr, withOutput));
            entries.push_back(std::move(entry));
        });
        auto keyLess = [&](const Entry& a, const Entry& b) {
            for (std::size_t i = 0; i < a.keys.size(); ++i) {
                const int c = SortCompare(a.keys[i], b.keys[i]);
                if (c != 0) return select.orderBy[i].descending ? c > 0 : c < 0;
            }
            return false;
        };
        if (!select.orderBy.empty()) std::stable_sort(entries.begin(), entries.end(), keyLess);
        if (select.distinct) {
            std::set<Row, RowLess> seen;
            std::vector<Entry> unique;
            for (auto& entry : entries)
                if (seen.insert(entry.output).second) unique.push_back(std::move(entry));
            entries = std::move(unique);
        }
        std::size_t keep = entries.size();
        if (select.top) {
            keep = select.top->percent
                       ? static_cast<std::size_t>(std::ceil(static_cast<double>(entries.size()) *
                                                            std::min(select.top->count, 100.0) / 100.0))
                       : (select.top->count < static_cast<double>(keep) ? static_cast<std::size_t>(select.top->count)
                                                                         : keep);
            // TOP keeps rows that tie with the last one on the ORDER BY keys.
            if (!select.orderBy.empty() && keep > 0)
                while (keep < entries.size() && !keyLess(entries[keep - 1], entries[keep])) ++keep;
        }
        m_rows.reserve(keep);
        for (std::size_t i = 0; i < keep; ++i) m_rows.push_back(std::move(entries[i].output));
    }

    SelectPlan& m_plan;
    const EvalFrame* m_outer;
    bool m_materialize = false;
    bool m_materialized = false;
    std::vector<Row> m_rows;
    std::size_t m_position = 0;
    std::size_t m_limit = static_cast<std::size_t>(-1);
    std::size_t m_emitted = 0;
    std::set<Row, RowLess> m_seen;
    Row m_current;
};

namespace {

void Conjuncts(const Expr& expr, std::vector<const Expr*>& out) {
    if (expr.kind == ExprKind::Binary && expr.binaryOp == BinaryOp::And) {
        Conjuncts(*expr.args[0], out);
        Conjuncts(*expr.args[1], out);
    } else {
        out.push_back(&expr);
    }
}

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

} // namespace

// ---- planning ----------------------------------------------------------------

SelectPlan::SelectPlan(TableStore& store, std::shared_ptr<const SelectStatement> select,
                       std::shared_ptr<const Parameters> parameters, std::vector<const Layout*> outers)
    : m_select(std::move(select)), m_binder(store, std::move(parameters), std::move(outers)) {
    const SelectStatement& s = *m_select;
    if (s.top && s.top->count < 0) throw SqlError("Invalid TOP count.", s.position);
    for (const auto& item : s.from) {
        Layout piece;
        auto source = BuildSource(*item, piece);
        const std::size_t leftWidth = m_layout.size();
        m_layout.insert(m_layout.end(), piece.begin(), piece.end());
        if (!m_source) {
            m_source = std::move(source);
        } else {
            m_source = std::make_unique<JoinSource>(std::move(m_source), leftWidth, std::move(source), piece.size(),
                                                    JoinKind::Cross, nullptr, m_binder.Eval());
        }
    }
    if (!m_source) m_source = std::make_unique<SingleRowSource>();
    if (s.from.size() != 1 || s.from[0]->kind != FromItem::Kind::Table) m_singleTable = nullptr;

    if (s.where) m_binder.Bind(*s.where, m_layout, Binder::Clause::Where);
    ExpandSelectList();
    for (const auto& expr : s.groupBy) m_binder.Bind(*expr, m_layout, Binder::Clause::GroupBy);
    if (s.having) m_binder.Bind(*s.having, m_layout, Binder::Clause::Having, &m_aggregates);
    std::vector<std::u16string> aliases;
    for (const auto& column : m_columns) aliases.push_back(column.name);
    for (const auto& item : s.orderBy) {
        if (item.expr->kind == ExprKind::Literal && std::holds_alternative<std::int64_t>(item.expr->literal))
            continue; // ORDER BY 1: a constant, as in Access
        m_binder.Bind(*item.expr, m_layout, Binder::Clause::OrderBy, &m_aggregates, &aliases);
    }
    m_isAggregate = !s.groupBy.empty() || !m_aggregates.empty() || s.having;
    if (m_isAggregate) CheckGrouping();
    PlanIndexSeek();
}

SelectPlan::~SelectPlan() = default;

std::unique_ptr<SelectPlan::Source> SelectPlan::BuildSource(const FromItem& item, Layout& layout) {
    switch (item.kind) {
    case FromItem::Kind::Table: {
        const auto table = m_binder.Store().FindTable(item.name);
        if (!table) throw SqlError(WithName(kCannotFindTable, item.name), item.position);
        const std::u16string qualifier = item.alias.empty() ? table->name : item.alias;
        for (const auto& column : table->columns) layout.push_back(Slot{qualifier, column.name, column});
        m_tablesRead.push_back(table->name);
        auto source = std::make_unique<TableSource>(m_binder.Store(), table->name, m_binder.Eval());
        m_singleTable = source.get();
        return source;
    }
    case FromItem::Kind::Subquery: {
        auto plan = std::make_unique<SelectPlan>(m_binder.Store(), item.subquery, m_binder.Params(),
                                                 m_binder.Outers());
        layout = plan->OutputLayout(item.alias);
        for (const auto& name : plan->TablesRead()) m_tablesRead.push_back(name);
        return std::make_unique<SubquerySource>(std::move(plan));
    }
    case FromItem::Kind::Join: {
        Layout left, right;
        auto leftSource = BuildSource(*item.left, left);
        auto rightSource = BuildSource(*item.right, right);
        layout = left;
        layout.insert(layout.end(), right.begin(), right.end());
        // ON sees the two joined sides; its slots count from the left one.
        // Subqueries in ON keep a pointer to this layout, so it lives in the plan.
        m_joinLayouts.push_back(std::make_unique<Layout>(layout));
        m_binder.Bind(*item.on, *m_joinLayouts.back(), Binder::Clause::On);
        return std::make_unique<JoinSource>(std::move(leftSource), left.size(), std::move(rightSource), right.size(),
                                            item.join, item.on.get(), m_binder.Eval(),
                                            ChooseJoinKey(*item.on, layout, left.size(), item.join));
    }
    }
    throw SqlError("Syntax error in FROM clause.", item.position);
}

void SelectPlan::ExpandSelectList() {
    const SelectStatement& s = *m_select;
    int unnamed = 0;
    for (const auto& item : s.items) {
        if (!item.expr) {
            std::vector<int> slots;
            for (std::size_t i = 0; i < m_layout.size(); ++i)
                if (item.starQualifier.empty() || EqualsNoCase(m_layout[i].qualifier, item.starQualifier))
                    slots.push_back(static_cast<int>(i));
            if (!item.starQualifier.empty() && slots.empty())
                throw SqlError(WithName(kCannotFindTable, item.starQualifier), s.position);
            if (item.starQualifier.empty() && m_layout.empty())
                throw SqlError("Query input must contain at least one table or query.", s.position);
            for (int slot : slots) {
                const Slot& info = m_layout[static_cast<std::size_t>(slot)];
                int sameName = 0;
                for (int other : slots)
                    if (EqualsNoCase(m_layout[static_cast<std::size_t>(other)].name, info.name)) ++sameName;
                const std::u16string name = sameName > 1 ? info.qualifier + u"." + info.name : info.name;
                m_output.push_back(OutputItem{nullptr, slot});
                m_columns.push_back(ResultColumn{name, info.column.type});
            }
            continue;
        }
        m_binder.Bind(*item.expr, m_layout, Binder::Clause::Select, &m_aggregates);
        std::u16string name = item.alias;
        if (name.empty() && item.expr->kind == ExprKind::Column) name = item.expr->name;
        if (name.empty()) name = u"Expr" + FormatInt(1000 + unnamed++);
        m_output.push_back(OutputItem{item.expr.get(), -1});
        m_columns.push_back(ResultColumn{name, InferType(*item.expr)});
    }
}

ColumnType SelectPlan::InferType(const Expr& expr) const {
    switch (expr.kind) {
    case ExprKind::Literal:
        return TypeOfValue(expr.literal);
    case ExprKind::Column: {
        if (expr.boundDepth == 0) return m_layout[static_cast<std::size_t>(expr.boundSlot)].column.type;
        if (expr.boundDepth > 0) {
            const Layout& outer = *m_binder.Outers()[static_cast<std::size_t>(expr.boundDepth - 1)];
            return outer[static_cast<std::size_t>(expr.boundSlot)].column.type;
        }
        return ColumnType::Text;
    }
    case ExprKind::Unary:
        return expr.unaryOp == UnaryOp::Not ? ColumnType::Boolean : InferType(*expr.args[0]);
    case ExprKind::Binary: {
        switch (expr.binaryOp) {
        case BinaryOp::Concat: return ColumnType::Memo;
        case BinaryOp::Divide:
        case BinaryOp::Power: return ColumnType::Double;
        case BinaryOp::IntDivide:
        case BinaryOp::Mod: return ColumnType::Long;
        case BinaryOp::Add:
        case BinaryOp::Subtract:
        case BinaryOp::Multiply: {
            const ColumnType a = InferType(*expr.args[0]), b = InferType(*expr.args[1]);
            if (expr.binaryOp != BinaryOp::Multiply && (a == ColumnType::DateTime || b == ColumnType::DateTime))
                return a == b ? ColumnType::Double : ColumnType::DateTime;
            if (a == ColumnType::Text || a == ColumnType::Memo) return b == a ? a : ColumnType::Double;
            if (IsWholeType(a) && IsWholeType(b)) return ColumnType::Long;
            if (a == ColumnType::Currency || b == ColumnType::Currency) return ColumnType::Currency;
            if (a == ColumnType::Decimal || b == ColumnType::Decimal) return ColumnType::Decimal;
            return ColumnType::Double;
        }
        default: return ColumnType::Boolean;
        }
    }
    case ExprKind::Function: {
        AggregateKind kind;
        if (FindAggregate(expr.name, kind)) {
            switch (kind) {
            case AggregateKind::Count: return ColumnType::Long;
            case AggregateKind::Avg:
            case AggregateKind::StDev:
            case AggregateKind::Var: return ColumnType::Double;
            case AggregateKind::Sum: {
                const ColumnType t = InferType(*expr.args[0]);
                return IsWholeType(t) ? ColumnType::Long : (t == ColumnType::Currency ? t : ColumnType::Double);
            }
            default: return expr.args[0]->kind == ExprKind::Star ? ColumnType::Long : InferType(*expr.args[0]);
            }
        }
        static const std::pair<std::string_view, ColumnType> kTypes[] = {
            {"len", ColumnType::Long},       {"instr", ColumnType::Long},      {"year", ColumnType::Integer},
            {"month", ColumnType::Integer},  {"day", ColumnType::Integer},     {"hour", ColumnType::Integer},
            {"minute", ColumnType::Integer}, {"second", ColumnType::Integer},  {"weekday", ColumnType::Integer},
            {"datediff", ColumnType::Long},  {"datepart", ColumnType::Integer}, {"now", ColumnType::DateTime},
            {"date", ColumnType::DateTime},  {"time", ColumnType::DateTime},   {"dateadd", ColumnType::DateTime},
            {"dateserial", ColumnType::DateTime}, {"timeserial", ColumnType::DateTime},
            {"cdate", ColumnType::DateTime}, {"datevalue", ColumnType::DateTime}, {"cint", ColumnType::Integer},
            {"clng", ColumnType::Long},      {"cbyte", ColumnType::Byte},      {"cdbl", ColumnType::Double},
            {"csng", ColumnType::Single},    {"ccur", ColumnType::Currency},   {"cdec", ColumnType::Decimal},
            {"cbool", ColumnType::Boolean},  {"isnull", ColumnType::Boolean},  {"isnumeric", ColumnType::Boolean},
            {"isdate", ColumnType::Boolean}, {"val", ColumnType::Double},      {"sqr", ColumnType::Double},
            {"asc", ColumnType::Integer},    {"sgn", ColumnType::Integer},
        };
        for (const auto& [name, type] : kTypes)
            if (IsWord(expr.name, name)) return type;
        if ((IsWord(expr.name, "iif") && expr.args.size() == 3))
            return InferType(*expr.args[1]);
        if ((IsWord(expr.name, "nz") || IsWord(expr.name, "abs") || IsWord(expr.name, "int") ||
             IsWord(expr.name, "fix") || IsWord(expr.name, "round")) && !expr.args.empty())
            return InferType(*expr.args[0]);
        return ColumnType::Text;
    }
    case ExprKind::Subquery:
        return ColumnType::Text;
    case ExprKind::Parameter:
        return ColumnType::Text;
    default:
        return ColumnType::Boolean;
    }
}

void SelectPlan::CheckGrouping() const {
    const SelectStatement& s = *m_select;
    for (const auto& item : s.items)
        if (!item.expr) throw SqlError("Cannot group on fields selected with '*'.", s.position);
    // Returns the first column that is neither grouped nor inside an aggregate.
    std::function<const Expr*(const Expr&)> ungrouped = [&](const Expr& expr) -> const Expr* {
        for (const auto& g : s.groupBy)
            if (SameExpr(expr, *g)) return nullptr;
        if (expr.boundAggregate >= 0 && expr.kind == ExprKind::Function) return nullptr;
        if (expr.kind == ExprKind::Column) return expr.boundDepth == 0 ? &expr : nullptr;
        for (const auto& arg : expr.args)
            if (const Expr* bad = ungrouped(*arg)) return bad;
        return nullptr;
    };
    auto check = [&](const Expr& expr) {
        if (const Expr* bad = ungrouped(expr))
            throw SqlError("You tried to execute a query that does not include the specified expression '" +
                               ToUtf8(RenderExpr(*bad)) + "' as part of an aggregate function.",
                           bad->position);
    };
    for (const auto& item : s.items) check(*item.expr);
    if (s.having) check(*s.having);
    for (const auto& item : s.orderBy) check(*item.expr);
}

void SelectPlan::PlanIndexSeek() {
    const SelectStatement& s = *m_select;
    if (!m_singleTable || !s.where || s.from.size() != 1 || s.from[0]->kind != FromItem::Kind::Table) return;
    const auto table = m_binder.Store().FindTable(s.from[0]->name);
    if (table) m_singleTable->SetSeek(ChooseIndexSeek(*table, m_layout, s.where.get()));
}

Layout SelectPlan::OutputLayout(const std::u16string& alias) const {
    Layout layout;
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        ColumnDef column;
        column.name = m_columns[i].name;
        column.type = m_columns[i].type;
        if (column.type == ColumnType::Text) column.size = 255;
        // A column copied from "t.*" keeps its own name, not "t.name".
        if (!m_output[i].expr && m_output[i].slot >= 0)
            column.name = m_layout[static_cast<std::size_t>(m_output[i].slot)].name;
        layout.push_back(Slot{alias, column.name, column});
    }
    return layout;
}

std::unique_ptr<ResultCursor> SelectPlan::Open(const EvalFrame* outer) {
    return std::make_unique<SelectCursor>(*this, outer);
}

namespace {

// The cursor of a top-level SELECT owns its plan.
class OwningCursor : public ResultCursor {
public:
    explicit OwningCursor(std::unique_ptr<SelectPlan> plan) : m_plan(std::move(plan)), m_cursor(m_plan->Open(nullptr)) {}
    const std::vector<ResultColumn>& Columns() const override { return m_cursor->Columns(); }
    bool Next() override { return m_cursor->Next(); }
    const Row& Current() const override { return m_cursor->Current(); }

private:
    std::unique_ptr<SelectPlan> m_plan;
    std::unique_ptr<ResultCursor> m_cursor;
};

} // namespace

std::unique_ptr<ResultCursor> RunSelect(TableStore& store, std::shared_ptr<const SelectStatement> select,
                                        std::shared_ptr<const Parameters> parameters) {
    auto plan = std::make_unique<SelectPlan>(store, std::move(select), std::move(parameters),
                                             std::vector<const Layout*>{});
    return std::make_unique<OwningCursor>(std::move(plan));
}

} // namespace jet::sql
