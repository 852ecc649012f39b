// A TableStore that keeps everything in memory: the reference
// implementation of the storage contract, used by the tests and by anything
// that needs scratch tables. Unique indexes are kept as ordered maps, so
// inserts stay O(log n); transactions keep an undo log per level.
#pragma once

#include "TableStore.h"

#include <map>
#include <random>

namespace jet::sql {

class MemoryStore : public TableStore {
public:
    MemoryStore();
    ~MemoryStore() override;

    std::vector<std::u16string> TableNames() const override;
    std::optional<TableDef> FindTable(std::u16string_view table) const override;
    void CreateTable(const TableDef& table) override;
    void DropTable(std::u16string_view table) override;
    void CreateIndex(std::u16string_view table, const IndexDef& index) override;
    void DropIndex(std::u16string_view table, std::u16string_view index) override;
    void AddColumn(std::u16string_view table, const ColumnDef& column) override;
    void DropColumn(std::u16string_view table, std::u16string_view column) override;

    std::unique_ptr<RowCursor> Scan(std::u16string_view table) override;
    std::unique_ptr<RowCursor> SeekIndex(std::u16string_view table, std::u16string_view index,
                                         const KeyRange& range) override;
    RowId Insert(std::u16string_view table, Row& row) override;
    void Update(std::u16string_view table, RowId id, const Row& row) override;
    void Delete(std::u16string_view table, RowId id) override;

    void Begin() override;
    void Commit() override;
    void Rollback() override;
    int TransactionDepth() const override;

    // The number of rows of a table (for tests and benchmarks).
    std::size_t RowCount(std::u16string_view table) const;

private:
    struct KeyLess {
        bool operator()(const Row& a, const Row& b) const;
    };
    struct IndexData {
        std::vector<int> columnSlots;
        std::multimap<Row, RowId, KeyLess> entries;
    };
    struct Table {
        TableDef def;
        std::map<RowId, Row> rows;
        std::uint64_t nextRowId = 1;
        std::int64_t nextCounter = 1;
        std::vector<IndexData> indexData; // parallel to def.indexes
    };
    struct Undo {
        enum class Kind { RowInserted, RowUpdated, RowDeleted, TableReplaced } kind;
        std::u16string tableKey;
        RowId id{};
        Row oldRow;
        std::shared_ptr<Table> oldTable; // TableReplaced: null when it did not exist
    };
    class Cursor;
    class IdListCursor;

    Table& Get(std::u16string_view table);
    const Table* Find(std::u16string_view table) const;
    void SaveTable(const std::u16string& key);
    void Record(Undo undo);
    static Row KeyOf(const IndexData& data, const Row& row);
    static void BuildIndex(const Table& table, const IndexDef& def, IndexData& data);
    void CheckIndexes(const Table& table, const Row& row, const RowId* self) const;
    static void AddToIndexes(Table& table, const Row& row, RowId id);
    static void RemoveFromIndexes(Table& table, const Row& row, RowId id);

    std::map<std::u16string, std::shared_ptr<Table>> m_tables; // key: folded name
    std::vector<std::u16string> m_order;                        // folded names in creation order
    std::vector<std::vector<Undo>> m_levels;
    std::mt19937_64 m_random;
};

} // namespace jet::sql
