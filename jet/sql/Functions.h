// The built-in functions of Access SQL expressions: text (Len, Left, Mid,
// InStr, Replace, ...), dates (Now, Year, DateAdd, DateDiff, DateSerial,
// ...), conversions (CStr, CInt, CLng, CDbl, CDate, CBool, ...), Null
// handling (Nz, IsNull) and Format for the common patterns. Aggregates and
// IIf are handled by the evaluator; this file only names the aggregates.
#pragma once

#include "Value.h"

#include <string_view>
#include <vector>

namespace jet::sql {

enum class AggregateKind { Count, Sum, Avg, Min, Max, First, Last, StDev, Var };

bool FindAggregate(std::u16string_view name, AggregateKind& kind);

// True when a scalar function of this name exists.
bool IsScalarFunction(std::u16string_view name);

// Calls a scalar function on evaluated arguments. Throws SqlError for an
// unknown name ("Undefined function 'X' in expression."), a wrong number of
// arguments or an argument it cannot use.
Value CallFunction(std::u16string_view name, const std::vector<Value>& args);

// Format(value, pattern) for the named formats and the usual date and
// number patterns (FormatValue.cpp).
std::u16string FormatValue(const Value& value, std::u16string_view pattern);

} // namespace jet::sql
