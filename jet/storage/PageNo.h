// Typed page numbers and row pointers, so that a page number is never mixed
// up with a byte offset or a row count.
#pragma once

#include <cstdint>
#include <functional>

namespace jet {

// Page n lives at byte offset n * page size. Page 0 is the database header.
enum class PageNo : std::uint32_t {};

constexpr std::uint32_t ToU32(PageNo pageNo) { return static_cast<std::uint32_t>(pageNo); }
constexpr PageNo MakePageNo(std::uint32_t value) { return static_cast<PageNo>(value); }

// A row's address: page number + slot on that page. The file stores it as
// 4 bytes: 1 byte row (slot) number, then a 3-byte little-endian page number
// (index entries use a big-endian variant, see jet/index).
struct RowPointer {
    PageNo pageNo{};
    std::uint8_t rowNo = 0;

    static RowPointer FromU32(std::uint32_t stored) {
        return {MakePageNo(stored >> 8), static_cast<std::uint8_t>(stored & 0xFF)};
    }
    std::uint32_t ToStored() const { return (ToU32(pageNo) << 8) | rowNo; }
    bool IsNull() const { return ToU32(pageNo) == 0 && rowNo == 0; }
    friend bool operator==(const RowPointer&, const RowPointer&) = default;
};

} // namespace jet

template <>
struct std::hash<jet::PageNo> {
    std::size_t operator()(jet::PageNo p) const noexcept { return std::hash<std::uint32_t>{}(jet::ToU32(p)); }
};
