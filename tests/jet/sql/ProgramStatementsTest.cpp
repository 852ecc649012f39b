// Every statement form the program sends to the engine, run in the order a
// load does it: create the target table and its indexes, probe it, load it
// with parameterised INSERTs (values bound as text, as the writer binds
// them), update by key, upsert with literal values, empty it (TRUNCATE
// first, which Access refuses, then DELETE), preview it, drop it. Every
// case runs in memory and on new .mdb and .accdb files.
#include "SqlTestSupport.h"
#include "TestStores.h"

namespace jet::sql::test {
namespace {

Parameters Texts(std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    Parameters p;
    for (const auto& [name, value] : values) {
        if (value) p.Set(name, std::u16string(value));
        else p.Set(name, Null{});
    }
    return p;
}

class ProgramStatementsTest : public ::testing::TestWithParam<StoreKind> {
protected:
    TestStore holder{GetParam()};
    TableStore& store = holder.Get();
    Executor executor{store};

    void CreateTarget() {
        Exec(executor,
            "create table [T] (\r\n[id] Integer not null ,\r\n[Name] Text(255),\r\n[Order Date] DateTime,\r\n"
            "[Amount] Number,\r\n[Paid] YESNO,\r\n[Note] Memo,\r\nCONSTRAINT pk_T PRIMARY KEY([id])\r\n)");
    }
};

TEST_P(ProgramStatementsTest, CreateTableAsGenerated) {
    CreateTarget();
    const auto table = store.FindTable(u"t");
    ASSERT_TRUE(table);
    ASSERT_EQ(table->columns.size(), 6u);
    EXPECT_EQ(table->columns[0].type, ColumnType::Long);
    EXPECT_TRUE(table->columns[0].notNull);
    EXPECT_EQ(table->columns[1].size, 255);
    EXPECT_EQ(table->columns[2].type, ColumnType::DateTime);
    EXPECT_EQ(table->columns[3].type, ColumnType::Double);
    EXPECT_EQ(table->columns[4].type, ColumnType::Boolean);
    EXPECT_EQ(table->columns[5].type, ColumnType::Memo);
    ASSERT_EQ(table->indexes.size(), 1u);
    EXPECT_EQ(ToUtf8(table->indexes[0].name), "pk_T");
    EXPECT_TRUE(table->indexes[0].primaryKey);
}

TEST_P(ProgramStatementsTest, EveryOfferedTypeNameCreates) {
    // The type names the create-table dialog offers and the type maps
    // produce, after the DDL mapping (AutoNumber -> Counter, ...).
    const char* types[] = {"Text(255)", "Memo",     "Number",  "Integer", "DateTime", "Date",
                           "Time",      "TimeStamp", "Currency", "Counter", "YESNO",    "LONGBINARY",
                           "varchar",   "longchar", "byte",     "real",    "double",   "numeric",
                           "bit",       "guid",     "binary",   "text(255)", "memo",   "number",
                           "integer",   "yesno",    "datetime", "timestamp", "longbinary", "currency"};
    std::string sql = "create table [AllTypes] (\r\n";
    int i = 0;
    for (const char* type : types) sql += "[c" + std::to_string(i++) + "] " + type + ",\r\n";
    sql += "[last] Text(10)\r\n)";
    Exec(executor, sql);
    EXPECT_EQ(store.FindTable(u"AllTypes")->columns.size(), std::size(types) + 1);
}

TEST_P(ProgramStatementsTest, IndexStatements) {
    CreateTarget();
    Exec(executor, "create unique index Name_idx on [T] ([Name])");
    Exec(executor, "create index Multi on [T] ([Name],[Order Date])");
    const auto table = store.FindTable(u"T");
    ASSERT_EQ(table->indexes.size(), 3u);
    EXPECT_TRUE(table->indexes[1].unique);
    EXPECT_EQ(table->indexes[2].columns.size(), 2u);
}

TEST_P(ProgramStatementsTest, LoadUpdateUpsertReplaceDrop) {
    CreateTarget();
    // Schema probe and count.
    EXPECT_TRUE(Query(executor, "select * from [T] where 1=0").empty());
    EXPECT_EQ(Query(executor, "select count(1) from [T]"), std::vector<std::string>{"0"});

    // Append: one parameterised statement, values bound as text.
    const std::string insert =
        "insert into [T] ([id],[Name],[Order Date],[Amount],[Paid],[Note]) \r\n"
        "  values (:p_id_0,:p_Name_0,:p_Order_Date_0,:p_Amount_0,:p_Paid_0,:p_Note_0) ";
    Exec(executor, "begin transaction");
    EXPECT_EQ(Exec(executor, insert,
                  Texts({{u"p_id_0", u"1"}, {u"p_Name_0", u"Ann"}, {u"p_Order_Date_0", u"2020-01-05 13:45:00"},
                         {u"p_Amount_0", u"12.5"}, {u"p_Paid_0", u"-1"}, {u"p_Note_0", u""}})),
              1);
    EXPECT_EQ(Exec(executor, insert,
                  Texts({{u"p_id_0", u"2"}, {u"p_Name_0", u"Bob"}, {u"p_Order_Date_0", nullptr},
                         {u"p_Amount_0", u"1e3"}, {u"p_Paid_0", u"0"}, {u"p_Note_0", nullptr}})),
              1);
    Exec(executor, "commit");
    EXPECT_EQ(Query(executor, "select * from [T] order by [id]"),
              (std::vector<std::string>{"1|Ann|1/5/2020 1:45:00 PM|12.5|True|", "2|Bob|Null|1000|False|Null"}));

    // Update by key (the key field is not in the set list).
    EXPECT_EQ(Exec(executor, "update [T] set [Name]=:p_Name_0 ,[Amount]=:p_Amount_0 \r\nwhere [id]=:p_id_0 ",
                  Texts({{u"p_Name_0", u"Anne"}, {u"p_Amount_0", u"13"}, {u"p_id_0", u"1"}})),
              1);
    EXPECT_EQ(Exec(executor, "update [T] set [Name]=:p_Name_0 \r\nwhere [id]=:p_id_0 ",
                  Texts({{u"p_Name_0", u"Nobody"}, {u"p_id_0", u"99"}})),
              0); // no row matched: zero affected

    // Simple upsert with literals: UPDATE, and INSERT when it changed nothing.
    EXPECT_EQ(Exec(executor, "update [T] set [Name]='O''Brien',[Order Date]=null,[Amount]=12.5 \r\nwhere [id]=3 "), 0);
    EXPECT_EQ(Exec(executor, "insert into [T] ([id],[Name],[Order Date],[Amount]) \r\n"
                            "  values (3,'O''Brien',null,12.5) "),
              1);
    EXPECT_EQ(Exec(executor, "update [T] set [Name]='',[Order Date]='2021-02-03' \r\nwhere [id]=2 "), 1);
    EXPECT_EQ(Query(executor, "select [id], [Name], [Order Date], [Amount] from [T] order by [id]"),
              (std::vector<std::string>{"1|Anne|1/5/2020 1:45:00 PM|13", "2||2/3/2021|1000", "3|O'Brien|Null|12.5"}));

    // Preview and the count of a query.
    EXPECT_EQ(Query(executor, "select top 100 * from [T]").size(), 3u);
    EXPECT_EQ(Query(executor, "select count(1) from (select * from [T] where [Amount] > 12) a"),
              std::vector<std::string>{"3"});

    // Replace: TRUNCATE fails as on Access, DELETE empties the table.
    EXPECT_EQ(ErrorOf(executor, "truncate table [T]"),
              "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'.");
    EXPECT_EQ(Exec(executor, "delete from [T]"), 3);
    EXPECT_EQ(Query(executor, "select count(1) from [T]"), std::vector<std::string>{"0"});

    Exec(executor, "drop table [T]");
    EXPECT_FALSE(store.FindTable(u"T"));
}

TEST_P(ProgramStatementsTest, CommitEveryThousandRows) {
    CreateTarget();
    const std::string insert = "insert into [T] ([id],[Name]) \r\n  values (:p_id_0,:p_Name_0) ";
    Exec(executor, "begin transaction");
    for (int i = 1; i <= 2500; ++i) {
        Exec(executor, insert,
            Texts({{u"p_id_0", FromUtf8(std::to_string(i)).c_str()}, {u"p_Name_0", u"x"}}));
        if (i % 1000 == 0) {
            Exec(executor, "commit");
            Exec(executor, "begin transaction");
        }
    }
    Exec(executor, "rollback"); // the last 500 are dropped
    EXPECT_EQ(Query(executor, "select count(*) from [T]"), std::vector<std::string>{"2000"});
    EXPECT_EQ(executor.OpenTransactions(), 0);
}

TEST_P(ProgramStatementsTest, FailedRecordLeavesTransactionUsable) {
    CreateTarget();
    Exec(executor, "begin transaction");
    Exec(executor, "insert into [T] ([id],[Name]) values (1,'a')");
    EXPECT_NE(ErrorOf(executor, "insert into [T] ([id],[Name]) values (1,'dup')"), "");
    Exec(executor, "insert into [T] ([id],[Name]) values (2,'b')");
    Exec(executor, "commit");
    EXPECT_EQ(Query(executor, "select [Name] from [T] order by [id]"), (std::vector<std::string>{"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(EveryStore, ProgramStatementsTest, ::testing::ValuesIn(kStoreKinds), StoreKindName);

TEST(SqlHeaderExample, RunsAsDocumented) {
    // The example at the top of Sql.h, kept compiling and working here.
    jet::sql::MemoryStore store;
    jet::sql::Executor executor(store);
    executor.ExecuteScript(u"create table [T] ([id] integer not null, [Name] text(50))");
    jet::sql::Parameters params;
    params.Set(u"p_id_0", std::int64_t{1}).Set(u"p_Name_0", std::u16string(u"Ann"));
    executor.ExecuteScript(u"insert into [T] ([id],[Name]) values (:p_id_0,:p_Name_0)", params);
    auto result = executor.ExecuteScript(u"select * from [T]");
    ASSERT_TRUE(result.rows->Next());
    EXPECT_EQ(RenderRow(result.rows->Current()), "1|Ann");
    EXPECT_FALSE(result.rows->Next());
}

} // namespace
} // namespace jet::sql::test
