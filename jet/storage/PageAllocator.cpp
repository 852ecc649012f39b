#include "PageAllocator.h"

#include "DataPage.h"
#include "Error.h"
#include "Pager.h"

#include <vector>

namespace jet {
namespace {

constexpr std::uint16_t kGlobalMapSlot = 0;
constexpr std::uint32_t kGlobalMapOwner = 1;
constexpr std::size_t kStartOffset = 1;
constexpr std::size_t kBitmapOffset = 5;

} // namespace

PageAllocator::PageAllocator(Pager& pager) : m_pager(pager) {
    const PageView page = pager.Read(MakePageNo(kGlobalMapPage));
    const DataPage mapPage(page);
    const DataPage::Row row = mapPage.RowAt(kGlobalMapSlot);
    if (row.Length() < kBitmapOffset || page.U8At(row.start) != 0 || page.U32At(row.start + kStartOffset) != 0)
        page.Fail(row.start, "the global usage map has an unsupported form");
    const auto bitmap = page.BytesAt(row.start + kBitmapOffset, row.Length() - kBitmapOffset);
    const std::uint32_t pageCount = pager.PageCount();
    for (std::uint32_t n = 2; n < pageCount && n / 8 < bitmap.size(); ++n)
        if (bitmap[n / 8] & (1u << (n % 8))) m_free.insert(n);
}

void PageAllocator::WriteInitialMapPage(Pager& pager, std::uint32_t pageCount) {
    WritablePageView page = pager.Writable(MakePageNo(kGlobalMapPage));
    DataPage::Initialise(page, kGlobalMapOwner);
    std::vector<std::uint8_t> global(kBitmapOffset + kInitialBitmapBytes, 0);
    for (std::uint32_t n = pageCount; n < kInitialBitmapBytes * 8; ++n)
        global[kBitmapOffset + n / 8] |= static_cast<std::uint8_t>(1u << (n % 8));
    const std::vector<std::uint8_t> spare(kBitmapOffset + kInitialBitmapBytes, 0);
    DataPage::Insert(page, global);
    DataPage::Insert(page, spare);
}

PageNo PageAllocator::Allocate() {
    std::uint32_t n;
    if (!m_free.empty()) {
        n = *m_free.begin();
        m_free.erase(m_free.begin());
        WritablePageView page = m_pager.Writable(MakePageNo(n));
        page.Fill(0, page.Size(), 0);
    } else {
        n = ToU32(m_pager.Allocate());
    }
    SetInUse(n, true);
    return MakePageNo(n);
}

void PageAllocator::Free(PageNo pageNo) {
    const std::uint32_t n = ToU32(pageNo);
    if (n <= 2) throw Error("internal error: attempt to free a fixed page");
    WritablePageView page = m_pager.Writable(pageNo);
    page.Fill(0, 4, 0);
    SetInUse(n, false);
    m_free.insert(n);
}

void PageAllocator::SetInUse(std::uint32_t pageNo, bool inUse) {
    const PageView page = m_pager.Read(MakePageNo(kGlobalMapPage));
    const DataPage::Row row = DataPage(page).RowAt(kGlobalMapSlot);
    const std::size_t bitmapBytes = row.Length() - kBitmapOffset;
    if (pageNo / 8 >= bitmapBytes) {
        if (!inUse) return; // pages past the map already count as free
        std::size_t newBytes = bitmapBytes;
        while (pageNo / 8 >= newBytes) newBytes += kGrowthBitmapBytes;
        const auto oldRow = page.BytesAt(row.start, row.Length());
        std::vector<std::uint8_t> grown(oldRow.begin(), oldRow.end());
        grown.resize(kBitmapOffset + newBytes, 0xFF); // pages not in the file yet are free
        WritablePageView writable = m_pager.Writable(MakePageNo(kGlobalMapPage));
        if (!DataPage::Replace(writable, kGlobalMapSlot, grown))
            throw Unsupported("the database has reached the largest size this engine can track (about 125 MB)");
    }
    WritablePageView writable = m_pager.Writable(MakePageNo(kGlobalMapPage));
    const DataPage::Row current = DataPage(writable).RowAt(kGlobalMapSlot);
    const std::size_t offset = current.start + kBitmapOffset + pageNo / 8;
    const auto mask = static_cast<std::uint8_t>(1u << (pageNo % 8));
    const std::uint8_t old = writable.U8At(offset);
    writable.SetU8(offset, inUse ? static_cast<std::uint8_t>(old & ~mask) : static_cast<std::uint8_t>(old | mask));
}

} // namespace jet
