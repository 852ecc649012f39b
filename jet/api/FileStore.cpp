#include "FileStore.h"

#include "Error.h"
#include "PropertyMap.h"
#include "Schema.h"
#include "TableScan.h"
#include "TableSpec.h"
#include "Text.h"

#include <algorithm>
#include <random>

namespace jet {

namespace {

std::string Utf8(std::u16string_view text) { return sql::ToUtf8(text); }

RowPointer ToPointer(sql::RowId id) {
    return RowPointer::FromU32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(id)));
}

sql::RowId ToRowId(RowPointer pointer) { return static_cast<sql::RowId>(pointer.ToStored()); }

// The design the SQL layer works with, from a stored definition.
sql::TableDef ToSqlDesign(std::u16string_view name, const TableDef& stored, const PropertyMap& properties) {
    sql::TableDef design;
    design.name = std::u16string(name);
    for (const ColumnDef& column : stored.columns) {
        sql::ColumnDef c;
        c.name = column.name;
        c.type = column.Type();
        if (c.type == ColumnType::Text) c.size = static_cast<std::uint16_t>(column.size / 2);
        if (c.type == ColumnType::Binary) c.size = column.size;
        if (c.type == ColumnType::Decimal) {
            c.precision = column.precision;
            c.scale = column.scale;
        }
        c.autoNumber = column.IsAutoNumber();
        c.notNull = properties.ColumnFlag(column.name, u"Required");
        design.columns.push_back(std::move(c));
    }
    for (const LogicalIndexDef& logical : stored.logicalIndexes) {
        if (logical.realIndex >= stored.realIndexes.size()) continue;
        const RealIndexDef& real = stored.realIndexes[logical.realIndex];
        sql::IndexDef index;
        index.name = logical.name;
        index.primaryKey = logical.IsPrimaryKey();
        index.unique = real.IsUnique();
        index.ignoreNull = real.IgnoresNulls();
        index.disallowNull = real.IsRequired();
        for (const IndexColumn& key : real.columns) {
            const ColumnDef* column = stored.FindColumnByNumber(key.columnNumber);
            if (column) index.columns.push_back({column->name, !key.ascending});
        }
        design.indexes.push_back(std::move(index));
    }
    return design;
}

ColumnSpec ToColumnSpec(const sql::ColumnDef& column) {
    if (column.notNull && column.type != ColumnType::Boolean)
        throw Unsupported("NOT NULL columns are not supported yet (column " + Utf8(column.name) + ")");
    if (column.autoNumber && column.type != ColumnType::Long)
        throw Unsupported("Only Long AutoNumber columns are supported yet (column " + Utf8(column.name) + ")");
    ColumnSpec spec;
    spec.name = column.name;
    spec.type = column.type;
    spec.length = column.size;
    if (column.type == ColumnType::Decimal) {
        spec.precision = column.precision;
        spec.scale = column.scale;
    }
    spec.autoNumber = column.autoNumber;
    return spec;
}

Guid NewGuid() {
    static std::mt19937_64 generator{std::random_device{}()};
    Guid guid;
    for (auto& byte : guid.bytes) byte = static_cast<std::uint8_t>(generator());
    guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40); // version 4
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
}

// A scan that owns the definition it walks.
class ScanCursor : public sql::RowCursor {
public:
    ScanCursor(const Database& database, TableDef table)
        : m_table(std::make_unique<TableDef>(std::move(table))),
          m_scan(database.GetPager(), *m_table, database.GetFormat()) {}
    bool Next() override {
        if (!m_scan.Next()) return false;
        m_scan.ReadValues(m_row);
        return true;
    }
    sql::RowId Id() const override { return ToRowId(m_scan.Current()); }
    const sql::Row& Values() const override { return m_row; }

private:
    std::unique_ptr<TableDef> m_table;
    TableScan m_scan;
    sql::Row m_row;
};

} // namespace

FileStore::FileStore(Database& database) : m_database(database) {}

DatabaseWriter& FileStore::Writer() {
    if (!m_writer) {
        if (!m_database.GetPager().IsWritable()) throw Error("The database is open read-only");
        m_writer = std::make_unique<DatabaseWriter>(m_database);
    }
    return *m_writer;
}

void FileStore::BeforeChange() {
    Writer();
    ++m_changes;
}

void FileStore::SchemaChanged() { m_designs.clear(); }

std::vector<std::u16string> FileStore::TableNames() const {
    std::vector<std::u16string> names;
    for (const CatalogEntry* entry : m_database.GetCatalog().Tables())
        if (entry->IsLocalTable() && !entry->IsSystem()) names.push_back(entry->name);
    return names;
}

std::optional<sql::TableDef> FileStore::FindTable(std::u16string_view table) const {
    for (const sql::TableDef& design : m_designs)
        if (SameName(design.name, table)) return design;
    const CatalogEntry* entry = m_database.GetCatalog().FindTable(table);
    if (!entry || !entry->IsLocalTable()) return std::nullopt;
    const TableDef stored = m_database.ReadTable(entry->name);
    m_designs.push_back(ToSqlDesign(entry->name, stored, m_database.GetCatalog().PropertiesOf(*entry)));
    return m_designs.back();
}

void FileStore::CreateTable(const sql::TableDef& table) {
    if (!table.indexes.empty())
        throw Unsupported("Indexes and keys are not supported yet (table " + Utf8(table.name) + ")");
    TableSpec spec;
    spec.name = table.name;
    for (const sql::ColumnDef& column : table.columns) spec.columns.push_back(ToColumnSpec(column));
    BeforeChange();
    SchemaChanged();
    Writer().CreateTable(spec);
}

void FileStore::DropTable(std::u16string_view table) {
    BeforeChange();
    SchemaChanged();
    Writer().DropTable(table);
}

void FileStore::CreateIndex(std::u16string_view table, const sql::IndexDef&) {
    throw Unsupported("Creating indexes is not supported yet (table " + Utf8(table) + ")");
}

void FileStore::DropIndex(std::u16string_view table, std::u16string_view) {
    throw Unsupported("Dropping indexes is not supported yet (table " + Utf8(table) + ")");
}

void FileStore::AddColumn(std::u16string_view table, const sql::ColumnDef& column) {
    const ColumnSpec spec = ToColumnSpec(column);
    BeforeChange();
    SchemaChanged();
    Writer().AddColumn(table, spec);
}

void FileStore::DropColumn(std::u16string_view table, std::u16string_view) {
    throw Unsupported("Dropping columns is not supported yet (table " + Utf8(table) + ")");
}

std::unique_ptr<sql::RowCursor> FileStore::Scan(std::u16string_view table) {
    return std::make_unique<ScanCursor>(m_database, m_database.ReadTable(table));
}

sql::RowId FileStore::Insert(std::u16string_view table, sql::Row& row) {
    BeforeChange();
    const TableDef& stored = Writer().Definition(table);
    for (std::size_t i = 0; i < stored.columns.size() && i < row.size(); ++i)
        if (stored.columns[i].IsGuidAutoNumber() && IsNull(row[i])) row[i] = NewGuid();
    const RowPointer where = Writer().Table(table).Insert(row);
    for (std::size_t i = 0; i < stored.columns.size() && i < row.size(); ++i)
        if (stored.columns[i].IsLongAutoNumber() && IsNull(row[i]))
            row[i] = static_cast<std::int64_t>(stored.lastAutoNumber);
    return ToRowId(where);
}

void FileStore::Update(std::u16string_view table, sql::RowId id, const sql::Row& row) {
    BeforeChange();
    Writer().Table(table).Update(ToPointer(id), row);
}

void FileStore::Delete(std::u16string_view table, sql::RowId id) {
    BeforeChange();
    Writer().Table(table).Delete(ToPointer(id));
}

void FileStore::Begin() { m_levels.push_back(m_changes); }

void FileStore::Commit() {
    if (m_levels.empty()) throw Error("Commit without a transaction");
    m_levels.pop_back();
    if (!m_levels.empty()) return;
    if (m_doomed) {
        m_doomed = false;
        if (m_writer) m_writer->Rollback();
        SchemaChanged();
        throw Error(kTransactionLost);
    }
    if (m_writer) m_writer->Commit();
}

void FileStore::Rollback() {
    if (m_levels.empty()) throw Error("Rollback without a transaction");
    const std::uint64_t changesBefore = m_levels.back();
    m_levels.pop_back();
    if (m_changes == changesBefore && !(m_levels.empty() && m_doomed)) return;
    if (m_writer) m_writer->Rollback();
    SchemaChanged();
    m_doomed = !m_levels.empty();
}

} // namespace jet
