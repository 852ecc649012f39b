// The data type names CREATE TABLE and ALTER TABLE accept, with their
// synonyms, mapped to the stored column type. Access runs DDL in its
// ANSI-89 mode, so TEXT without a size is Text(255) and INTEGER is a Long.
#pragma once

#include "Value.h"

#include <optional>
#include <string_view>

namespace jet::sql {

enum class TypeArguments {
    None,           // no (...) allowed
    Size,           // optional (n): TEXT(n), BINARY(n)
    PrecisionScale, // optional (p[, s]): DECIMAL(p, s)
    SeedIncrement,  // optional (seed, increment): COUNTER(1, 1)
};

struct TypeSynonym {
    ColumnType type;
    TypeArguments arguments;
    bool autoNumber;
};

std::optional<TypeSynonym> FindTypeSynonym(std::u16string_view name);

// Defaults and limits of the sized types.
constexpr int kDefaultTextSize = 255;
constexpr int kMaxTextSize = 255;
constexpr int kDefaultDecimalPrecision = 18;
constexpr int kMaxDecimalPrecision = 28;

} // namespace jet::sql
