#include "Pager.h"

#include "Error.h"

#include <algorithm>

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
    const bool dirty = m_dirty.count(n) != 0;
    m_savepoints.BeforeChange(n, *buffer, dirty);
    if (!dirty) MarkDirty(n, *buffer);
    return WritablePageView(*buffer, pageNo, m_file->SharedPath(), buffer);
}

void Pager::MarkDirty(std::uint32_t pageNo, const PageBuffer& original) {
    // Journal hook: the original bytes are handed over before any change.
    if (m_hook) {
        if (pageNo < m_flushedPageCount) m_hook->BeforeFirstChange(MakePageNo(pageNo), original);
        else m_hook->BeforeFirstChange(MakePageNo(pageNo), {});
    }
    m_dirty.insert(pageNo);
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
    ++m_flushCount;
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
    m_savepoints.Clear();
    m_pageCount = m_flushedPageCount;
    if (m_hook) m_hook->AfterDiscard();
}

void Pager::Reload() {
    m_cache.clear();
    m_lru.clear();
    m_dirty.clear();
    m_savepoints.Clear();
    m_file->RefreshSize();
    m_pageCount = m_flushedPageCount = m_file->PageCount();
}

void Pager::BeginSavepoint() { m_savepoints.Begin(m_pageCount, m_flushCount); }

void Pager::ReleaseSavepoint() { m_savepoints.Release(); }

void Pager::RollbackToSavepoint() {
    PageSavepoints::Mark mark = m_savepoints.Pop();
    const bool flushedSince = mark.flushCount != m_flushCount;
    for (auto& [n, saved] : mark.saved) {
        auto buffer = Load(n);
        std::vector<std::uint8_t> image = m_savepoints.Image(saved, PageSize());
        if (!saved.wasDirty && !flushedSince) {
            // Back to the bytes the file still holds: clean again.
            *buffer = std::move(image);
            m_dirty.erase(n);
            continue;
        }
        if (!m_dirty.count(n)) MarkDirty(n, *buffer);
        *buffer = std::move(image);
    }
    if (m_savepoints.Empty()) m_savepoints.Clear();
    // Pages appended since the mark: those still only in the cache are
    // forgotten; those a flush already wrote stay in the file, zeroed and
    // unreferenced (the usage maps were restored above).
    for (std::uint32_t n = mark.pageCount; n < m_pageCount; ++n) {
        if (n >= m_flushedPageCount) {
            m_dirty.erase(n);
            auto found = m_cache.find(n);
            if (found == m_cache.end()) continue;
            m_lru.erase(found->second.lruPos);
            m_cache.erase(found);
        } else {
            auto buffer = Load(n);
            if (!m_dirty.count(n)) MarkDirty(n, *buffer);
            std::fill(buffer->begin(), buffer->end(), std::uint8_t{0});
        }
    }
    m_pageCount = std::max(mark.pageCount, m_flushedPageCount);
}

} // namespace jet
