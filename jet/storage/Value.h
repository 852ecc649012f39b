// The value vocabulary shared by every layer of the engine: column types as
// the file stores them, and one cell value that can hold any of them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace jet {

// Column type codes exactly as stored in a table definition (Jet 4 / ACE).
enum class ColumnType : std::uint8_t {
    Boolean = 0x01,   // Yes/No, kept in the null mask
    Byte = 0x02,
    Integer = 0x03,   // 16-bit
    Long = 0x04,      // 32-bit, also Long autonumber
    Currency = 0x05,  // 64-bit, amount x 10,000
    Single = 0x06,
    Double = 0x07,
    DateTime = 0x08,  // OLE date double
    Binary = 0x09,    // up to 255 bytes
    Text = 0x0A,      // up to 255 characters
    OleObject = 0x0B, // long binary
    Memo = 0x0C,      // long text
    Guid = 0x0F,      // replication id
    Decimal = 0x10,   // 17 bytes: sign + 128-bit magnitude
    Complex = 0x12,   // ACE multi-value / attachment key
    BigInt = 0x13,    // ACE 16+
};

// An exact scaled decimal: value = (negative ? -1 : 1) * magnitude / 10^scale.
// Also used for Currency (scale 4) so that amounts never pass through double.
struct Decimal {
    bool negative = false;
    std::array<std::uint32_t, 4> magnitude{}; // most significant word first
    std::uint8_t scale = 0;
    friend bool operator==(const Decimal&, const Decimal&) = default;
};

struct Guid {
    std::array<std::uint8_t, 16> bytes{}; // canonical (text) byte order
    friend bool operator==(const Guid&, const Guid&) = default;
};

// An OLE date: days since 1899-12-30, fraction = time of day (the stored form).
struct DateTime {
    double oleDate = 0.0;
    friend bool operator==(const DateTime&, const DateTime&) = default;
};

struct Null {
    friend bool operator==(Null, Null) = default;
};

using Bytes = std::vector<std::uint8_t>;

// One cell. Integer types all travel as int64_t; the column type decides the
// range check when the value is stored.
using Value = std::variant<Null, bool, std::int64_t, double, Decimal, DateTime, Guid,
                           std::u16string, Bytes>;

inline bool IsNull(const Value& value) { return std::holds_alternative<Null>(value); }

} // namespace jet
