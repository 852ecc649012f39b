// The values that differ between the file versions this engine handles, in
// one place. Jet 4 (.mdb, Access 2000-2003) and ACE (.accdb, Access 2007 and
// later) share the page size and every structure layout; they differ in the
// header's format id and version byte, in which column types exist, and in
// details of index keys. Jet 3 (Access 97) is recognised only to refuse it.
//
// Structure offsets that are the same in every supported version live as
// named constants in the file that reads or writes the structure.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace jet {

enum class FormatKind {
    Jet3, // Access 97: recognised, not supported
    Jet4, // .mdb
    Ace,  // .accdb
};

// Page-0 version byte (offset 0x14).
enum class FormatVersion : std::uint8_t {
    Jet3 = 0x00,
    Jet4 = 0x01,
    Ace12 = 0x02, // Access 2007
    Ace14 = 0x03, // Access 2010
    Ace15 = 0x04, // listed for Access 2013 by one source; never seen
    Ace16 = 0x05, // Access 2016
    Ace17 = 0x06, // Access 2019 / current
};

struct Format {
    FormatKind kind = FormatKind::Jet4;
    FormatVersion version = FormatVersion::Jet4;
    const char* name = "";     // for messages and jetdump: "Jet 4", "ACE 12", ...
    const char* formatId = ""; // ASCII id at page-0 offset 4
    std::uint32_t pageSize = 4096;

    // Page 0: the span XOR-ed with the fixed RC4 keystream, and the password field.
    std::uint32_t headerMaskOffset = 0x18;
    std::uint32_t headerMaskLength = 128;
    std::uint32_t passwordLength = 40;

    // Largest row a data page takes, largest long value stored inline in its
    // row, largest long value kept in one LVAL row.
    std::uint32_t maxRowSize = 4060;
    std::uint32_t maxInlineLongValueSize = 64;
    std::uint32_t maxSingleLongValueRowSize = 4076;

    bool hasBigInt = false;            // column type 0x13, ACE 16+
    bool hasDateTimeExtended = false;  // column type 0x14, ACE 17
    bool hasComplexColumns = false;    // column type 0x12, ACE
    bool legacyDecimalIndexKeys = true; // Jet 4 encodes Decimal index keys the old way

    bool IsAce() const { return kind == FormatKind::Ace; }

    // The format for a page-0 version byte, or nothing for an unknown byte.
    static std::optional<Format> ForVersionByte(std::uint8_t versionByte);
    // The formats a new database can be created in.
    static Format Jet4();
    static Format Ace(FormatVersion version = FormatVersion::Ace12);
};

} // namespace jet
