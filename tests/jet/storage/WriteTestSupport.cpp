#include "WriteTestSupport.h"

#include "OracleCompare.h"
#include "OracleReaders.h"
#include "TableScan.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>

namespace jet::test {

ScratchDir::ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "jet-write-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    m_path = pattern;
}

ScratchDir::~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

namespace {

// mdbtools' own limits, which say nothing about the file: mdb-export prints an
// empty text like a null, and at most
// 199,999 characters of a Memo.
constexpr std::size_t kMdbExportMemoLimit = 199999;

std::string DiffMdbExportOfWritten(const Value& ours, const ColumnDef& column, const std::optional<std::string>& cell) {
    if (const auto* text = std::get_if<std::u16string>(&ours)) {
        if (text->empty() && !cell) return "";
        const std::string utf8 = ToUtf8(*text);
        if (column.Type() == ColumnType::Memo && cell && cell->size() == kMdbExportMemoLimit &&
            utf8.compare(0, cell->size(), *cell) == 0)
            return "";
    }
    // An OLE value the engine wrote is read by mdb-export in full, whatever
    // the size (the shortened forms it shows for some Access-written chains
    // do not arise here).
    if (const auto* bytes = std::get_if<Bytes>(&ours); bytes && column.Type() == ColumnType::OleObject && cell) {
        static const char* kHex = "0123456789ABCDEF";
        std::string hex;
        hex.reserve(bytes->size() * 2);
        for (const std::uint8_t b : *bytes) {
            hex.push_back(kHex[b >> 4]);
            hex.push_back(kHex[b & 0xF]);
        }
        std::string upper = *cell;
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        return hex == upper ? "" : "engine OLE value of " + std::to_string(bytes->size()) + " bytes differs from mdb-export's";
    }
    return DiffMdbExport(ours, column, cell);
}

// mdb-reader converts dates linearly (days x 86,400,000 ms + epoch), which
// is wrong before 1899-12-30 when there is a time of day: there the stored
// fraction counts forward from midnight (Access, Jackcess and mdbtools agree;
// mdb-export checks those cells).
bool IsNegativeDateWithTime(const Value& value) {
    const auto* date = std::get_if<DateTime>(&value);
    return date && date->oleDate < 0 && date->oleDate != static_cast<double>(static_cast<std::int64_t>(date->oleDate));
}

// Both oracles list a row that was moved by an update (overflow row) where
// its data now lives, while the engine, like Access, lists it in its
// original slot. So rows are matched by content when the order differs;
// a row that matches none is reported against the row in the same place.
template <typename CellDiff>
void ExpectSameRows(const char* oracle, const TableRows& rows, CellDiff diff) {
    const std::size_t count = rows.rows.size();
    const std::size_t columns = rows.def.columns.size();
    auto rowDiff = [&](std::size_t r, std::size_t theirs) {
        for (std::size_t c = 0; c < columns; ++c)
            if (!diff(r, theirs, c).empty()) return false;
        return true;
    };
    std::vector<bool> used(count, false);
    for (std::size_t r = 0; r < count; ++r) {
        std::size_t match = count;
        if (!used[r] && rowDiff(r, r)) match = r;
        for (std::size_t theirs = 0; match == count && theirs < count; ++theirs)
            if (!used[theirs] && rowDiff(r, theirs)) match = theirs;
        if (match != count) {
            used[match] = true;
            continue;
        }
        for (std::size_t c = 0; c < columns; ++c)
            EXPECT_EQ(diff(r, r, c), "") << oracle << " row " << r << " column " << ToUtf8(rows.def.columns[c].name);
    }
}

} // namespace

std::uint64_t FileSize(const std::string& path) { return std::filesystem::file_size(path); }

TableRows ReadTableRows(const Database& db, std::u16string_view table) {
    TableRows result{db.ReadTable(table), {}, {}};
    TableScan scan(db.GetPager(), result.def, db.GetFormat());
    std::vector<Value> values;
    while (scan.Next()) {
        scan.ReadValues(values);
        result.pointers.push_back(scan.Current());
        result.rows.push_back(values);
    }
    return result;
}

void ExpectOraclesAgree(const std::string& path, const std::string& password, bool withMdbReader) {
    OpenOptions options;
    options.password = FromUtf8(password);
    auto db = Database::Open(path, options);
    std::set<std::string> ours;
    for (const CatalogEntry* entry : db->GetCatalog().Tables())
        if (entry->IsLocalTable()) ours.insert(ToUtf8(entry->name));
    const auto listed = MdbToolsTables(path, true);
    EXPECT_EQ(ours, std::set<std::string>(listed.begin(), listed.end())) << "mdb-tables on " << path;

    for (const CatalogEntry* entry : db->GetCatalog().Tables()) {
        if (!entry->IsLocalTable()) continue;
        const std::string name = ToUtf8(entry->name);
        SCOPED_TRACE("table " + name);
        const TableRows rows = ReadTableRows(*db, entry->name);
        EXPECT_EQ(rows.rows.size(), rows.def.rowCount) << "row count in the table definition";

        const ExportedTable exported = MdbExport(path, name);
        ASSERT_EQ(exported.columns.size(), rows.def.columns.size());
        ASSERT_EQ(exported.rows.size(), rows.rows.size());
        ExpectSameRows("mdb-export", rows, [&](std::size_t r, std::size_t theirs, std::size_t c) {
            return DiffMdbExportOfWritten(rows.rows[r][c], rows.def.columns[c], exported.rows[theirs][c]);
        });
        if (!withMdbReader) continue;

        MdbReaderOptions readerOptions;
        readerOptions.table = name;
        readerOptions.password = password;
        readerOptions.withSystem = true;
        const Json dump = MdbReaderDump(path, readerOptions);
        const Json& table = dump["tables"][0];
        EXPECT_EQ(table["rowCount"].text, std::to_string(rows.def.rowCount));
        const Json& columns = table["columns"];
        ASSERT_EQ(columns.items.size(), rows.def.columns.size());
        for (std::size_t c = 0; c < columns.items.size(); ++c) {
            const ColumnDef& column = rows.def.columns[c];
            EXPECT_EQ(columns[c]["name"].text, ToUtf8(column.name));
            EXPECT_EQ(columns[c]["autoLong"].boolean, column.IsLongAutoNumber()) << ToUtf8(column.name);
            if (column.Type() == ColumnType::Decimal) {
                EXPECT_EQ(columns[c]["precision"].text, std::to_string(column.precision));
                EXPECT_EQ(columns[c]["scale"].text, std::to_string(column.scale));
            }
        }
        const Json& cells = table["rows"];
        ASSERT_EQ(cells.items.size(), rows.rows.size());
        ExpectSameRows("mdb-reader", rows, [&](std::size_t r, std::size_t theirs, std::size_t c) -> std::string {
            if (IsNegativeDateWithTime(rows.rows[r][c])) return "";
            return DiffMdbReader(rows.rows[r][c], rows.def.columns[c], cells[theirs][c]);
        });
    }
}

} // namespace jet::test
