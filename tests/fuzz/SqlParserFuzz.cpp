// Fuzz target for the SQL lexer and parser, and for running what parses on
// a small in-memory database: any input may raise jet::Error, nothing may
// crash, hang or leave a transaction open.
#include "Sql.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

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
