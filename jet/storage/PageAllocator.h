// Page allocation through the global usage map: row 0 of page 1, an inline
// map with start page 0 whose polarity is inverted (1 = free or not yet in
// the file, 0 = in use). Row 1 of page 1 is an empty inline map of unknown
// purpose that every file carries.
//
// Allocate() reuses the lowest free page inside the file, else appends one.
// Free() marks a page free and zeroes its first 4 bytes, as Access leaves
// freed pages. When the file outgrows the map row, the row grows in steps of
// 256 pages, as Access grows it (a 743-page Access file has a 101-byte row).
// Page 1 holds a row of about 4,000 bytes (files up to ~125 MB); past that
// the row becomes a reference map, like any other usage map: 17 pointers to
// type-0x05 bitmap pages of 32,736 pages each (inverted polarity kept).
#pragma once

#include "PageNo.h"

#include <cstdint>
#include <set>
#include <vector>

namespace jet {

class Pager;

class PageAllocator {
public:
    static constexpr std::uint32_t kGlobalMapPage = 1;
    static constexpr std::size_t kInitialBitmapBytes = 64;
    static constexpr std::size_t kGrowthBitmapBytes = 32;

    explicit PageAllocator(Pager& pager);

    // A zero-filled page that the caller now owns.
    PageNo Allocate();
    void Free(PageNo pageNo);
    bool IsFree(PageNo pageNo) const { return m_free.count(ToU32(pageNo)) != 0; }

    // The bytes of page 1 for a new database whose first pageCount pages are in use.
    static void WriteInitialMapPage(Pager& pager, std::uint32_t pageCount);

private:
    void SetInUse(std::uint32_t pageNo, bool inUse);
    void ConvertToReference();
    void SetReferenceBit(std::uint32_t pageNo, bool inUse);
    std::uint32_t PagesPerMapPage() const;

    Pager& m_pager;
    std::set<std::uint32_t> m_free; // free pages that lie inside the file
    bool m_reference = false;       // the global map is a reference map
};

} // namespace jet
