// jetsql end to end: the real executable with each output form, SQL from
// the command line and from standard input, a failing statement, a new
// file of each kind read back by mdb-export.
#include "ApiTestSupport.h"
#include "OracleReaders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace jet::test {
namespace {

const std::string kJetSql = std::string(LARKSPAN_BINARY_DIR) + "/jetsql";

const char* kSetup =
    "create table [T] ([id] long, [Name] text(20), [Price] double, [Ok] yesno);"
    "insert into T values (1, 'Ann', 1.5, true);"
    "insert into T values (2, 'Bob \"B\", Jr', null, false)";

TEST(JetSqlTest, PrintsRowsInEachForm) {
    ScratchDir scratch;
    const std::string path = scratch.File("t.mdb");
    auto setup = RunCommand({kJetSql, path, kSetup});
    ASSERT_EQ(setup.exitCode, 0) << setup.err;
    EXPECT_EQ(setup.out, "");

    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string out;
    };
    const Case cases[] = {
        {"table", {},
         "id | Name        | Price | Ok\n"
         "---+-------------+-------+------\n"
         "1  | Ann         | 1.5   | True\n"
         "2  | Bob \"B\", Jr |       | False\n"},
        {"csv", {"--csv"}, "id,Name,Price,Ok\n1,Ann,1.5,True\n2,\"Bob \"\"B\"\", Jr\",,False\n"},
        {"json", {"--json"},
         "{\"id\":1,\"Name\":\"Ann\",\"Price\":1.5,\"Ok\":true}\n"
         "{\"id\":2,\"Name\":\"Bob \\\"B\\\", Jr\",\"Price\":null,\"Ok\":false}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> argv = {kJetSql};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        argv.push_back(path);
        argv.push_back("select * from T order by id");
        auto r = RunCommand(argv);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(JetSqlTest, ReadsStandardInputAndStopsAtTheFirstError) {
    ScratchDir scratch;
    const std::string path = scratch.File("s.accdb");
    const std::string script = scratch.File("script.sql");
    std::ofstream(script) << kSetup << ";\nselect count(*) as n from T;\nselect nope from T;\ninsert into T (id) values (3);\n";
    auto r = RunCommand({"/bin/sh", "-c", "\"$0\" --csv \"$1\" < \"$2\"", kJetSql, path, script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "n\n2\n");
    EXPECT_EQ(r.err, "jetsql: Unknown field name: 'nope'.\n");

    // Statements before the failing one were kept; the one after never ran.
    const ExportedTable exported = MdbExport(path, "T");
    ASSERT_EQ(exported.rows.size(), 2u);
    EXPECT_EQ(exported.rows[0][1], std::optional<std::string>("Ann"));
    EXPECT_EQ(exported.rows[1][1], std::optional<std::string>("Bob \"B\", Jr"));
    ExpectOraclesAgree(path);
}

TEST(JetSqlTest, BadArgumentsAndUnopenableFiles) {
    ScratchDir scratch;
    auto usage = RunCommand({kJetSql});
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_EQ(usage.err, "usage: jetsql [--table|--csv|--json] FILE [SQL]\n");
    EXPECT_EQ(RunCommand({kJetSql, "--xml", scratch.File("a.mdb"), "select 1"}).exitCode, 2);
    EXPECT_FALSE(std::filesystem::exists(scratch.File("a.mdb")));

    const std::string text = scratch.File("notes.mdb");
    std::ofstream(text) << "not a database at all, just some text that is long enough to look at";
    auto bad = RunCommand({kJetSql, text, "select 1"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_EQ(bad.err.rfind("jetsql: ", 0), 0u) << bad.err;
}

} // namespace
} // namespace jet::test
