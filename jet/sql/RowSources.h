// The row sources a SELECT's FROM clause is built from: a table read by a
// scan or an index seek, a subquery, the single empty row of a SELECT
// without FROM, and joins. Each yields its rows one at a time; a join on a
// column equality reads its inner side into a hash table once per Open.
#pragma once

#include "Binder.h"
#include "IndexSeek.h"
#include "ResultCursor.h"
#include "Text.h"
#include "ValueOps.h"

#include <algorithm>
#include <cstring>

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
    RowSource& Driver() { return m_kind == JoinKind::Right ? *m_right : *m_left; }
    RowSource& Inner() { return m_kind == JoinKind::Right ? *m_left : *m_right; }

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
