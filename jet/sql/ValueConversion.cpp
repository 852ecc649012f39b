#include "ValueConversion.h"

#include "DateCalc.h"
#include "SqlError.h"
#include "Text.h"
#include "ValueOps.h"

#include <cmath>
#include <limits>

namespace jet::sql {

namespace {

constexpr const char* kFieldTooSmall =
    "The field is too small to accept the amount of data you attempted to add. "
    "Try inserting or pasting less data.";

std::string Describe(const Value& value) {
    std::string text = ToUtf8(ToText(value));
    if (text.size() > 60) text = text.substr(0, 57) + "...";
    return text;
}

[[noreturn]] void Mismatch(const Value& value, const ColumnDef& column, std::u16string_view table) {
    throw SqlError("Data type mismatch: '" + Describe(value) + "' cannot be stored in the " +
                   TypeDisplayName(column.type) + " field '" + ToUtf8(table) + "." + ToUtf8(column.name) + "'.");
}

[[noreturn]] void Overflow(const Value& value, const ColumnDef& column, std::u16string_view table) {
    throw SqlError("Overflow: " + Describe(value) + " does not fit in the " + TypeDisplayName(column.type) +
                   " field '" + ToUtf8(table) + "." + ToUtf8(column.name) + "'.");
}

// The value as a number for a numeric field; text must read as a number
// (a date in text does not count here, as in Access).
Value NumberFor(const Value& value, const ColumnDef& column, std::u16string_view table) {
    if (IsNumeric(value)) return value;
    if (const auto* date = std::get_if<DateTime>(&value)) return date->oleDate;
    if (const auto* text = std::get_if<std::u16string>(&value)) {
        if (auto number = ParseNumberText(*text)) return *number;
    }
    Mismatch(value, column, table);
}

} // namespace

Value ConvertForColumn(const Value& value, const ColumnDef& column, std::u16string_view table) {
    if (IsNull(value)) {
        if (column.type == ColumnType::Boolean) return false;
        return Null{};
    }
    try {
        switch (column.type) {
        case ColumnType::Boolean:
            if (IsText(value) || IsNumeric(value)) return ToBool(value);
            Mismatch(value, column, table);
        case ColumnType::Byte:
        case ColumnType::Integer:
        case ColumnType::Long:
        case ColumnType::BigInt: {
            const Value number = NumberFor(value, column, table);
            std::int64_t whole;
            try {
                whole = ToRoundedInt(number);
            } catch (const SqlError&) {
                Overflow(value, column, table);
            }
            std::int64_t low = std::numeric_limits<std::int64_t>::min();
            std::int64_t high = std::numeric_limits<std::int64_t>::max();
            if (column.type == ColumnType::Byte) low = 0, high = 255;
            if (column.type == ColumnType::Integer) low = -32768, high = 32767;
            if (column.type == ColumnType::Long) low = std::numeric_limits<std::int32_t>::min(),
                                                 high = std::numeric_limits<std::int32_t>::max();
            if (whole < low || whole > high) Overflow(value, column, table);
            return whole;
        }
        case ColumnType::Single: {
            const double d = ToDouble(NumberFor(value, column, table));
            if (std::fabs(d) > std::numeric_limits<float>::max()) Overflow(value, column, table);
            return static_cast<double>(static_cast<float>(d));
        }
        case ColumnType::Double:
            return ToDouble(NumberFor(value, column, table));
        case ColumnType::Currency:
        case ColumnType::Decimal: {
            const Value number = NumberFor(value, column, table);
            const int scale = column.type == ColumnType::Currency ? 4 : column.scale;
            const int precision = column.type == ColumnType::Currency ? 19 : column.precision;
            Decimal result;
            if (const auto* d = std::get_if<Decimal>(&number)) {
                result = RescaleDecimal(*d, scale);
            } else if (const auto* f = std::get_if<double>(&number)) {
                const auto converted = DecimalFromDouble(*f, scale);
                if (!converted) Overflow(value, column, table);
                result = *converted;
            } else {
                result = RescaleDecimal(DecimalFromScaled(ToRoundedInt(number), 0), scale);
            }
            if (column.type == ColumnType::Currency) {
                const __int128 limit = static_cast<__int128>(std::numeric_limits<std::int64_t>::max());
                const __int128 scaled = DecimalToScaled(result);
                if (scaled > limit || scaled < -limit - 1) Overflow(value, column, table);
            } else if (DecimalDigits(result) > precision - scale) {
                Overflow(value, column, table);
            }
            return result;
        }
        case ColumnType::DateTime: {
            double ole;
            if (const auto* date = std::get_if<DateTime>(&value)) ole = date->oleDate;
            else if (const auto* text = std::get_if<std::u16string>(&value)) {
                const auto parsed = ParseDateText(*text);
                if (!parsed) Mismatch(value, column, table);
                ole = *parsed;
            } else if (IsNumeric(value)) {
                ole = ToDouble(value);
            } else {
                Mismatch(value, column, table);
            }
            if (!IsValidOleDate(ole)) Overflow(value, column, table);
            return DateTime{ole};
        }
        case ColumnType::Text:
        case ColumnType::Memo: {
            if (std::holds_alternative<Bytes>(value) && column.type == ColumnType::Text) Mismatch(value, column, table);
            std::u16string text = ToText(value);
            if (column.type == ColumnType::Text && text.size() > column.size) throw SqlError(kFieldTooSmall);
            return text;
        }
        case ColumnType::Binary:
        case ColumnType::OleObject: {
            Bytes bytes;
            if (const auto* b = std::get_if<Bytes>(&value)) bytes = *b;
            else if (const auto* text = std::get_if<std::u16string>(&value)) {
                // Text stored in a binary field keeps its UTF-16 units.
                for (char16_t c : *text) {
                    bytes.push_back(static_cast<std::uint8_t>(c & 0xFF));
                    bytes.push_back(static_cast<std::uint8_t>(c >> 8));
                }
            } else {
                Mismatch(value, column, table);
            }
            if (column.type == ColumnType::Binary && bytes.size() > column.size) throw SqlError(kFieldTooSmall);
            return bytes;
        }
        case ColumnType::Guid: {
            if (const auto* g = std::get_if<Guid>(&value)) return *g;
            if (const auto* text = std::get_if<std::u16string>(&value)) {
                if (auto guid = ParseGuid(*text)) return *guid;
            }
            Mismatch(value, column, table);
        }
        case ColumnType::Complex:
            break;
        }
    } catch (const SqlError& error) {
        const std::string what = error.what();
        if (what == kTypeMismatch) Mismatch(value, column, table);
        if (what == kOverflow) Overflow(value, column, table);
        throw;
    }
    throw SqlError("Fields of type " + TypeDisplayName(column.type) + " cannot be written with SQL.");
}

} // namespace jet::sql
