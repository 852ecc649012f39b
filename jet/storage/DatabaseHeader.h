// Page 0, the database definition page (Jet 4 / ACE layout).
//
// | Offset | Size | Field                                                    |
// |--------|------|----------------------------------------------------------|
// | 0x00   | 4    | magic 00 01 00 00                                        |
// | 0x04   | 16   | format id, ASCII: "Standard Jet DB" / "Standard ACE DB"  |
// | 0x14   | 1    | version byte (Format.h: FormatVersion)                   |
// | 0x18   | 128  | MASKED span (Jet 3: 126 bytes), XOR-ed with the RC4      |
// |        |      | keystream of key C7 DA 39 6B; the fields below are plain |
// | 0x3C   | 2    | code page (1252)                                         |
// | 0x3E   | 4    | encoding key: non-zero = pages >= 1 encrypted            |
// | 0x42   | 40   | password, UTF-16LE, XOR-ed with the date mask (below)    |
// | 0x6E   | 2+1+1| default text sort order: LCID, 0, sort version          |
// | 0x72   | 8    | creation date, OLE date double                           |
// | 0x299  | var  | ACE with encoding key: encryption-info blob              |
//
// Date mask: the creation date truncated toward zero to a 32-bit integer,
// written as 4 little-endian bytes, repeated over the 40 password bytes.
// A file without password therefore shows the bare date mask at 0x42.
//
// The header keeps the whole raw page, so bytes whose meaning is unknown are
// written back unchanged by Encode().
#pragma once

#include "Format.h"
#include "PageNo.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace jet {

struct SortOrder {
    std::uint16_t lcid = 1033;   // 1033 = "General"
    std::uint8_t version = 0;    // 0 = General Legacy (Access 2000-2007), 1 = General (2010+)
    friend bool operator==(const SortOrder&, const SortOrder&) = default;
};

class DatabaseHeader {
public:
    // Offsets in page 0.
    static constexpr std::size_t kMagicOffset = 0x00;
    static constexpr std::size_t kFormatIdOffset = 0x04;
    static constexpr std::size_t kVersionOffset = 0x14;
    static constexpr std::size_t kCodePageOffset = 0x3C;
    static constexpr std::size_t kEncodingKeyOffset = 0x3E;
    static constexpr std::size_t kPasswordOffset = 0x42;
    static constexpr std::size_t kSortOrderOffset = 0x6E;
    static constexpr std::size_t kCreationDateOffset = 0x72;
    static constexpr std::size_t kAceEncryptionInfoOffset = 0x299;

    // Parses page 0 (its raw, still masked bytes; at least 0x100 of them).
    // Throws CorruptFile if it is not an Access database at all, Unsupported
    // for a version byte this engine does not know.
    static DatabaseHeader Decode(std::span<const std::uint8_t> rawPage, const std::string& path);

    // XORs the fixed keystream over the masked span (masks and unmasks alike).
    static void ApplyHeaderMask(std::span<std::uint8_t> page, const Format& format);

    // Writes the fields back over the raw page kept from Decode (or a blank
    // page of format.pageSize zero bytes for a new header) and masks it.
    std::vector<std::uint8_t> Encode() const;
    // The same page before masking (what SidMask takes).
    std::vector<std::uint8_t> EncodePlain() const;
    // A header for a new database: magic, format id, version, constants.
    static DatabaseHeader ForNewDatabase(const Format& format, double creationDate);

    const Format& GetFormat() const { return m_format; }
    std::uint16_t CodePage() const { return m_codePage; }
    std::uint32_t EncodingKey() const { return m_encodingKey; }
    SortOrder DefaultSortOrder() const { return m_sortOrder; }
    double CreationDate() const { return m_creationDate; }
    // The stored database password (empty = none). Jet 4 only; an ACE file
    // with a password is always encrypted.
    const std::u16string& Password() const { return m_password; }

    void SetPassword(const std::u16string& password); // at most 20 UTF-16 units
    void SetSortOrder(SortOrder sortOrder) { m_sortOrder = sortOrder; }
    void SetCreationDate(double oleDate) { m_creationDate = oleDate; }

private:
    std::array<std::uint8_t, 4> DateMask() const;
    std::vector<std::uint8_t> PlainPasswordField() const;

    Format m_format;
    std::vector<std::uint8_t> m_plain; // unmasked copy of page 0
    std::uint16_t m_codePage = 1252;
    std::uint32_t m_encodingKey = 0;
    SortOrder m_sortOrder;
    double m_creationDate = 0;
    std::u16string m_password;
};

} // namespace jet
