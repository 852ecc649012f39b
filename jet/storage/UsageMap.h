// Usage maps: the page sets a table (owned pages, pages with free space), an
// index or a long-value column keeps (jet-format.md section 7). A map is a
// row of a data page, addressed by a row pointer stored in the TDEF.
//
// Inline map (type 0):   | 0 | 1 | 0x00 | 1 | 4 | start page (multiple of 8) |
//                        | 5 | n | bitmap: bit j of byte i = page start+8i+j  |
// Reference map (type 1): | 0 | 1 | 0x01 | 1 | 4 x k | pages of type-0x05 map
//   pages, 0 = not created yet; map page m covers pages m*32736 .. +32735 with
//   a bitmap from its byte 4.
//
// A table's maps are 69-byte rows (a 512-page window when inline). When a
// page falls outside the window, the window slides if every set bit still
// fits; otherwise the row turns into a reference map of the same length
// (17 map pages = 556,512 pages, more than a 2 GB file holds).
#pragma once

#include "PageNo.h"

#include <cstdint>
#include <vector>

namespace jet {

class Pager;
class PageAllocator;

class UsageMap {
public:
    static constexpr std::uint8_t kInline = 0x00;
    static constexpr std::uint8_t kReference = 0x01;
    static constexpr std::size_t kTableMapRowLength = 69;
    static constexpr std::size_t kMapPageBitmapOffset = 4;
    static constexpr std::uint8_t kMapPageType = 0x05;

    // Every page in the map, ascending.
    static std::vector<PageNo> Pages(const Pager& pager, RowPointer map);
    static bool Contains(const Pager& pager, RowPointer map, PageNo pageNo);
    static void Add(Pager& pager, PageAllocator& allocator, RowPointer map, PageNo pageNo);
    static void Remove(Pager& pager, RowPointer map, PageNo pageNo);
    // Frees the map's reference pages (when the table or column is dropped).
    static void FreeMapPages(Pager& pager, PageAllocator& allocator, RowPointer map);

    // The bytes of a new, empty inline table map.
    static std::vector<std::uint8_t> EmptyInlineRow();
};

} // namespace jet
