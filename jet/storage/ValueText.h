// Text forms of values, for tools, messages and tests: exact decimals,
// ISO 8601 dates, GUIDs and hex (UTF-8 conversion: Utf8.h). Kept out of the
// hot paths.
#pragma once

#include "Utf8.h"
#include "Value.h"

#include <string>
#include <string_view>

namespace jet {

// Exact decimal text: "-123.4500" keeps the scale's digits ("0.0000" for zero).
std::string DecimalToString(const Decimal& value);
// "1899-12-30T00:00:00", with ".fff" milliseconds when they are not zero
// (OleDate.h explains negative dates); "invalid date (...)" outside 100..9999.
std::string DateTimeToIso(DateTime value);
// "{6B29FC40-CA47-1067-B31D-00DD010662DA}"
std::string GuidToString(const Guid& value);
std::string HexString(const Bytes& bytes);

} // namespace jet
