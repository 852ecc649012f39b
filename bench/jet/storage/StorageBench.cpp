// Inserts rows of 10 mixed columns (AutoNumber, Long, Double, Currency,
// Date/Time, Yes/No, two Text, Decimal, Memo) into a new table of a new
// .mdb and a new .accdb, committing every 10,000 rows as a loader would.
// Prints rows per second (insert phase only, commits included), file size
// per row and peak resident memory (VmHWM). Input is generated from a fixed
// seed before the clock starts.
//
//   jet_storage_bench [rows] [folder] [keep]   default 1000000 rows, /tmp;
//   "keep" leaves the two files for inspection
#include "DatabaseCreator.h"
#include "DatabaseWriter.h"
#include "OleDate.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kCommitEvery = 10000;
constexpr std::size_t kDistinctRows = 4096; // generated up front, reused cyclically

long PeakRssKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}

jet::TableSpec BenchTable() {
    using jet::ColumnType;
    return {u"Bench",
            {{u"Id", ColumnType::Long, 0, 18, 0, true},
             {u"Quantity", ColumnType::Long},
             {u"Ratio", ColumnType::Double},
             {u"Price", ColumnType::Currency},
             {u"Shipped", ColumnType::DateTime},
             {u"Paid", ColumnType::Boolean},
             {u"Customer", ColumnType::Text, 50},
             {u"City", ColumnType::Text, 30},
             {u"Amount", ColumnType::Decimal, 0, 18, 2},
             {u"Note", ColumnType::Memo}},
            {}};
}

std::vector<std::vector<jet::Value>> MakeRows() {
    std::mt19937 random(20240601);
    static const char16_t* kCities[] = {u"Lisboa", u"Zürich", u"Kraków", u"Oslo", u"Sevilla", u"Malmö"};
    std::vector<std::vector<jet::Value>> rows;
    for (std::size_t i = 0; i < kDistinctRows; ++i) {
        jet::Decimal amount;
        amount.scale = 2;
        amount.magnitude[3] = random() % 100000000;
        amount.negative = random() % 5 == 0;
        std::u16string customer = u"Customer ";
        for (int k = 0; k < 8; ++k) customer.push_back(static_cast<char16_t>(u'A' + random() % 26));
        std::u16string note;
        if (i % 4 == 0) note = std::u16string(20 + random() % 200, u'n');
        rows.push_back({jet::Null{}, std::int64_t(random() % 100000), (random() % 1000000) / 997.0,
                        jet::Value(amount), jet::DateTime{36000.0 + random() % 9000 + (random() % 86400) / 86400.0},
                        random() % 2 == 0, customer, std::u16string(kCities[random() % 6]), amount,
                        note.empty() ? jet::Value(jet::Null{}) : jet::Value(note)});
        std::get<jet::Decimal>(rows.back()[3]).scale = 2;
    }
    return rows;
}

void Run(const std::string& path, std::size_t rowCount, const std::vector<std::vector<jet::Value>>& rows) {
    std::filesystem::remove(path);
    auto db = jet::DatabaseCreator::Create(path);
    jet::DatabaseWriter writer(*db);
    writer.CreateTable(BenchTable());
    jet::TableWriter& table = writer.Table(u"Bench");
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < rowCount; ++i) {
        table.Insert(rows[i % rows.size()]);
        if ((i + 1) % kCommitEvery == 0) writer.Commit();
    }
    writer.Commit();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto bytes = std::filesystem::file_size(path);
    std::printf("%-7s %9zu rows  %8.2f s  %10.0f rows/s  %7.1f MB/s  %6.1f bytes/row  file %7.1f MB  peak RSS %6.1f MB\n",
                db->GetFormat().IsAce() ? "accdb" : "mdb", rowCount, seconds, rowCount / seconds,
                bytes / seconds / 1e6, static_cast<double>(bytes) / rowCount, bytes / 1e6, PeakRssKiB() / 1024.0);
}

} // namespace

int main(int argc, char** argv) {
    const std::size_t rowCount = argc > 1 ? std::stoul(argv[1]) : 1000000;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    try {
        const auto rows = MakeRows();
        Run(folder + "/jet_storage_bench.mdb", rowCount, rows);
        Run(folder + "/jet_storage_bench.accdb", rowCount, rows);
        if (argc <= 3 || std::string(argv[3]) != "keep") {
            std::filesystem::remove(folder + "/jet_storage_bench.mdb");
            std::filesystem::remove(folder + "/jet_storage_bench.accdb");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "jet_storage_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
