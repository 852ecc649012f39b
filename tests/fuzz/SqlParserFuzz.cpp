// Fuzz target for the SQL lexer and parser, and for running what parses on
// a small in-memory database: any input may raise jet::Error, nothing may
// crash, hang or leave a transaction open.
#include "Sql.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

using namespace jet::sql;

// Tables and subqueries a statement reads. Every one can multiply the rows
// a query makes (a cross join of n two-row tables has 2^n rows), which is
// legitimate SQL but no crash; the target runs only statements whose work
// stays small.
int Weight(const Expr& expr);

int Weight(const SelectStatement& select);

int Weight(const FromItem& item) {
    switch (item.kind) {
    case FromItem::Kind::Table: return 1;
    case FromItem::Kind::Subquery: return Weight(*item.subquery);
    case FromItem::Kind::Join: return Weight(*item.left) + Weight(*item.right) + Weight(*item.on);
    }
    return 0;
}

int Weight(const Expr& expr) {
    int weight = expr.subquery ? Weight(*expr.subquery) : 0;
    for (const auto& arg : expr.args) weight += Weight(*arg);
    return weight;
}

int Weight(const SelectStatement& select) {
    int weight = 1;
    for (const auto& item : select.from) weight += Weight(*item);
    for (const auto& item : select.items)
        if (item.expr) weight += Weight(*item.expr);
    if (select.where) weight += Weight(*select.where);
    if (select.having) weight += Weight(*select.having);
    for (const auto& item : select.orderBy) weight += Weight(*item.expr);
    return weight;
}

int Weight(const Statement& statement) {
    if (const auto* select = std::get_if<std::shared_ptr<SelectStatement>>(&statement.body)) return Weight(**select);
    if (const auto* insert = std::get_if<InsertStatement>(&statement.body))
        return insert->select ? Weight(*insert->select) : 0;
    if (const auto* update = std::get_if<UpdateStatement>(&statement.body))
        return update->where ? Weight(*update->where) : 0;
    if (const auto* remove = std::get_if<DeleteStatement>(&statement.body))
        return remove->where ? Weight(*remove->where) : 0;
    return 0;
}

constexpr int kMaxWeight = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0; // long inputs add nothing but run time
    const std::u16string sql =
        jet::sql::FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<jet::sql::Statement> statements;
    try {
        statements = jet::sql::ParseSql(sql);
    } catch (const jet::Error&) {
        return 0;
    }
    jet::sql::MemoryStore store;
    {
        jet::sql::Executor executor(store);
        try {
            executor.ExecuteScript(u"create table t (a long primary key, b text(10), c datetime, d currency);"
                                   u"insert into t values (1, 'x', #2020-01-01#, 1.5);"
                                   u"insert into t values (2, Null, Null, Null)");
        } catch (const jet::Error&) {
            std::abort(); // the fixture itself must work
        }
        jet::sql::Parameters parameters;
        parameters.positional.assign(8, jet::Value{std::int64_t{1}});
        for (const auto& statement : statements) {
            if (Weight(statement) > kMaxWeight) continue;
            try {
                auto result = executor.Execute(statement, parameters);
                // Bound the work a fuzzed query may ask for (cross joins).
                for (int rows = 0; result.rows && rows < 1000 && result.rows->Next(); ++rows) {
                }
            } catch (const jet::Error&) {
            }
        }
    }
    if (store.TransactionDepth() != 0) std::abort();
    return 0;
}
