// Independent readers of Access files for the tests: Debian's mdbtools
// (mdb-tables, mdb-export, mdb-schema) and the npm package mdb-reader (through
// tests/oracle/dump.mjs). Engine tests compare what the engine reads or
// writes against them.
#pragma once

#include "MiniJson.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace jet::test {

struct CommandResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program (no shell) and collects its output.
CommandResult RunCommand(const std::vector<std::string>& argv);

// One table as an oracle exported it: column names, then rows of cells;
// nullopt = null. Text is UTF-8.
struct ExportedTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::optional<std::string>>> rows;
};

// Table names per mdb-tables (withSystem adds the MSys* tables).
std::vector<std::string> MdbToolsTables(const std::string& path, bool withSystem);

// mdb-export with dates as "%Y-%m-%d %H:%M:%S" and binary data as hex.
// Cells: Yes/No as "1"/"0", Currency with 4 decimals, text unquoted;
// null = an empty unquoted field. Throws std::runtime_error if it fails.
ExportedTable MdbExport(const std::string& path, const std::string& table);

// mdb-schema's DDL text for the whole file.
std::string MdbSchema(const std::string& path);

// mdb-prop's view of a table's property blob: target ("" = the table itself,
// else a column name) -> property name -> value as mdb-prop prints it
// (Yes/No as "yes"/"no"). Throws std::runtime_error if mdb-prop fails.
using PropertyListing = std::map<std::string, std::map<std::string, std::string>>;
PropertyListing MdbProp(const std::string& path, const std::string& table);

struct MdbReaderOptions {
    std::string table;    // only this table (with its rows); empty = all user tables
    std::string password; // Jet 4 database password or .accdb encryption password
    bool withSystem = false; // also the system tables
    bool withRows = false;   // rows of every table listed
};

// The mdb-reader view of a file: {"tables":[{name,rowCount,columns:[...],rows}]}
// (see tests/oracle/dump.mjs for the value forms; a table it cannot read has
// an "error" field instead). Throws std::runtime_error if the file cannot be read.
Json MdbReaderDump(const std::string& path, const MdbReaderOptions& options = {});

} // namespace jet::test
