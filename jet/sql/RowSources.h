// The row sources a SELECT's FROM clause is built from: a table read by a
// scan or an index seek, a subquery, the single empty row of a SELECT
// without FROM, and joins. Each yields its rows one at a time; a join on a
// column equality reads its inner side into a hash table once per Open.
#pragma once

#include "Binder.h"
#include "IndexSeek.h"
#include "ResultCursor.h"

#include <memory>
#include <optional>
#include <unordered_map>

namespace jet::sql {

class SelectPlan;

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
std::optional<JoinKey> ChooseJoinKey(const Expr& on, const Layout& layout, std::size_t leftWidth, JoinKind kind);

class RowSource {
public:
    virtual ~RowSource() = default;
    // (Re)starts the source; outer is the frame of the enclosing query.
    virtual void Open(const EvalFrame* outer) = 0;
    virtual bool Next() = 0;
    virtual const Row& Current() const = 0;
};

class TableSource : public RowSource {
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

class SubquerySource : public RowSource {
public:
    explicit SubquerySource(std::unique_ptr<SelectPlan> plan);
    ~SubquerySource() override;
    void Open(const EvalFrame* outer) override;
    bool Next() override;
    const Row& Current() const override;

private:
    std::unique_ptr<SelectPlan> m_plan;
    std::unique_ptr<ResultCursor> m_cursor;
};

// A SELECT without FROM reads one empty row.
class SingleRowSource : public RowSource {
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
class JoinSource : public RowSource {
public:
    JoinSource(std::unique_ptr<RowSource> left, std::size_t leftWidth,
               std::unique_ptr<RowSource> right, std::size_t rightWidth, JoinKind kind, const Expr* on,
               const Evaluator& evaluator, std::optional<JoinKey> key = std::nullopt)
        : m_left(std::move(left)), m_right(std::move(right)), m_leftWidth(leftWidth), m_rightWidth(rightWidth),
          m_kind(kind), m_on(on), m_evaluator(evaluator), m_key(key) {}

    void Open(const EvalFrame* outer) override;
    bool Next() override;
    const Row& Current() const override { return m_current; }

private:
    RowSource& Driver() { return m_kind == JoinKind::Right ? *m_right : *m_left; }
    RowSource& Inner() { return m_kind == JoinKind::Right ? *m_left : *m_right; }
    static std::u16string HashKey(const Value& value);
    void StartInner();           // before the inner rows of a new driving row
    const Row* NextInner();      // null at the end of them
    void Combine(const Row* left, const Row* right); // null side: all Null

    std::unique_ptr<RowSource> m_left, m_right;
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

} // namespace jet::sql
