// Binds the names in expressions of one query level to row slots, and runs
// that level's subqueries. A name is looked up in the query's own FROM
// row first, then in each enclosing query's (a correlated reference);
// ORDER BY may also name a select alias. Aggregates are numbered here so
// the group stage can fill their results.
#pragma once

#include "Evaluator.h"
#include "TableStore.h"

#include <map>
#include <memory>
#include <vector>

namespace jet::sql {

// One column of a query's row: the table name or alias it is reached by,
// its name and type.
struct Slot {
    std::u16string qualifier;
    std::u16string name;
    ColumnDef column; // type and size; name as in the table
};
using Layout = std::vector<Slot>;

class SelectPlan;

class Binder : public SubqueryHost {
public:
    enum class Clause { Where, On, Select, GroupBy, Having, OrderBy, Values, Set };

    Binder(TableStore& store, std::shared_ptr<const Parameters> parameters, std::vector<const Layout*> outers);
    ~Binder() override;

    // Binds expr against layout, then the enclosing layouts. Aggregates are
    // appended to *aggregates when given; without it an aggregate is an
    // error for the clause. aliases: select aliases ORDER BY may name.
    void Bind(const Expr& expr, const Layout& layout, Clause clause,
              std::vector<const Expr*>* aggregates = nullptr,
              const std::vector<std::u16string>* aliases = nullptr);

    const std::vector<Row>& SubqueryRows(const Expr& node, const EvalFrame& frame) override;

    const Evaluator& Eval() const { return m_evaluator; }
    TableStore& Store() const { return m_store; }
    const std::shared_ptr<const Parameters>& Params() const { return m_parameters; }
    const std::vector<const Layout*>& Outers() const { return m_outers; }
    // How far out the deepest reference of this level reaches: 0 when the
    // query uses only its own tables (then its subqueries run once).
    int MaxOuterDepth() const { return m_maxOuterDepth; }

private:
    struct Context {
        std::vector<const Layout*> chain;
        Clause clause;
        std::vector<const Expr*>* aggregates;
        const std::vector<std::u16string>* aliases;
        const Expr* insideAggregate;
    };
    void BindNode(const Expr& expr, const Context& context);
    void BindColumn(const Expr& expr, const Context& context);

    TableStore& m_store;
    std::shared_ptr<const Parameters> m_parameters;
    std::vector<const Layout*> m_outers;
    Evaluator m_evaluator;
    int m_maxOuterDepth = 0;

    struct Subquery {
        std::unique_ptr<SelectPlan> plan;
        bool cached = false;
        std::vector<Row> rows;
    };
    std::map<const Expr*, Subquery> m_subqueries;
};

std::string ClauseName(Binder::Clause clause);

} // namespace jet::sql
