#include "Pager.h"

#include "Error.h"

namespace jet {

Pager::Pager(std::unique_ptr<PageFile> file, std::size_t cachePages)
    : m_file(std::move(file)), m_cachePages(cachePages), m_pageCount(m_file->PageCount()),
      m_flushedPageCount(m_pageCount) {}

void Pager::Touch(Entry& entry, std::uint32_t pageNo) const {
    m_lru.erase(entry.lruPos);
    m_lru.push_front(pageNo);
    entry.lruPos = m_lru.begin();
}

void Pager::EvictClean() const {
    // Never the most recent page: it is the one being handed out (by
    // Writable, about to become dirty), and dropping it would lose the change.
    auto it = m_lru.end();
    while (m_cache.size() > m_cachePages && it != m_lru.begin()) {
        --it;
        if (it == m_lru.begin()) break;
        if (m_dirty.count(*it)) continue;
        m_cache.erase(*it);
        it = m_lru.erase(it);
    }
}

std::shared_ptr<PageBuffer> Pager::Load(std::uint32_t pageNo) const {
    auto found = m_cache.find(pageNo);
    if (found != m_cache.end()) {
        Touch(found->second, pageNo);
        return found->second.buffer;
    }
    if (pageNo >= m_pageCount)
        throw CorruptFile(Path(), pageNo, 0,
                          "page is beyond the end of the file (" + std::to_string(m_pageCount) + " pages)");
    auto buffer = std::make_shared<PageBuffer>(PageSize());
    m_file->Read(MakePageNo(pageNo), *buffer);
    m_lru.push_front(pageNo);
    m_cache.emplace(pageNo, Entry{buffer, m_lru.begin()});
    EvictClean();
    return buffer;
}

PageView Pager::Read(PageNo pageNo) const {
    auto buffer = Load(ToU32(pageNo));
    return PageView(*buffer, pageNo, m_file->SharedPath(), buffer);
}

WritablePageView Pager::Writable(PageNo pageNo) {
    if (!IsWritable()) throw Error("The database '" + Path() + "' is open read-only");
    const std::uint32_t n = ToU32(pageNo);
    auto buffer = Load(n);
    if (!m_dirty.count(n)) {
        // Journal hook: the original bytes are handed over before any change.
        if (m_hook) {
            if (n < m_flushedPageCount) m_hook->BeforeFirstChange(pageNo, *buffer);
            else m_hook->BeforeFirstChange(pageNo, {});
        }
        m_dirty.insert(n);
    }
    return WritablePageView(*buffer, pageNo, m_file->SharedPath(), buffer);
}

PageNo Pager::Allocate() {
    if (!IsWritable()) throw Error("The database '" + Path() + "' is open read-only");
    const std::uint32_t n = m_pageCount++;
    auto buffer = std::make_shared<PageBuffer>(PageSize(), 0);
    m_lru.push_front(n);
    m_cache.emplace(n, Entry{buffer, m_lru.begin()});
    if (m_hook) m_hook->BeforeFirstChange(MakePageNo(n), {});
    m_dirty.insert(n);
    return MakePageNo(n);
}

void Pager::Flush() {
    if (m_dirty.empty()) return;
    if (m_hook) m_hook->BeforeFlush();
    for (std::uint32_t n : m_dirty) m_file->Write(MakePageNo(n), *m_cache.at(n).buffer);
    m_file->Sync();
    m_dirty.clear();
    m_flushedPageCount = m_pageCount;
    EvictClean();
    if (m_hook) m_hook->AfterFlush();
}

void Pager::DiscardChanges() {
    for (std::uint32_t n : m_dirty) {
        auto found = m_cache.find(n);
        if (found == m_cache.end()) continue;
        m_lru.erase(found->second.lruPos);
        m_cache.erase(found);
    }
    m_dirty.clear();
    m_pageCount = m_flushedPageCount;
    if (m_hook) m_hook->AfterDiscard();
}

void Pager::Reload() {
    m_cache.clear();
    m_lru.clear();
    m_dirty.clear();
    m_file->RefreshSize();
    m_pageCount = m_flushedPageCount = m_file->PageCount();
}

} // namespace jet
