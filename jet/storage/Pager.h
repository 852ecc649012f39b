// Page cache over a PageFile, and the single place where pages change.
//
//  * Read(pageNo) returns a read-only view; clean pages are cached with LRU
//    eviction, so scanning a large file uses bounded memory.
//  * Writable(pageNo) returns a writable view and marks the page dirty. The
//    first time a page is made writable after a flush, the PageChangeHook (if
//    one is set) receives the page's original bytes BEFORE anything changes:
//    this is the one hook point where the rollback journal plugs in.
//  * Allocate() appends a zero-filled page at the end of the file (in the
//    cache; it reaches the disk at Flush). Global usage-map bookkeeping is
//    the caller's job (UsageMap).
//  * Flush() writes the dirty pages in page order, then syncs the file.
//  * DiscardChanges() forgets every change since the last flush.
//  * Reload() drops the whole cache after the file changed beneath it (rollback).
//  * BeginSavepoint() / ReleaseSavepoint() / RollbackToSavepoint() nest inside
//    the work of a transaction (PageSavepoints): rolling back to a savepoint
//    undoes only what changed after it.
//
// Dirty pages stay in memory until Flush(), so a long write must flush from
// time to time to keep memory bounded.
#pragma once

#include "PageFile.h"
#include "PageSavepoints.h"
#include "PageView.h"

#include <list>
#include <memory>
#include <set>
#include <unordered_map>

namespace jet {

class PageChangeHook {
public:
    virtual ~PageChangeHook() = default;
    // Called once per page between two flushes, before the page first
    // changes. original is empty for a page appended since the last flush.
    virtual void BeforeFirstChange(PageNo pageNo, std::span<const std::uint8_t> original) = 0;
    // Called by Flush() before the first dirty page is written, and after the sync.
    virtual void BeforeFlush() {}
    virtual void AfterFlush() {}
    // Called at the end of DiscardChanges(); the rollback journal restores
    // pages that an earlier flush of the same transaction already wrote.
    virtual void AfterDiscard() {}
};

class Pager {
public:
    explicit Pager(std::unique_ptr<PageFile> file, std::size_t cachePages = 2048);

    const std::string& Path() const { return m_file->Path(); }
    std::uint32_t PageSize() const { return m_file->PageSize(); }
    // Pages in the file including those allocated but not yet flushed.
    std::uint32_t PageCount() const { return m_pageCount; }
    bool IsWritable() const { return m_file->IsWritable(); }

    PageView Read(PageNo pageNo) const;
    WritablePageView Writable(PageNo pageNo);
    PageNo Allocate();

    void Flush();
    void DiscardChanges();
    // Forgets every cached page and re-reads the page count, after the file
    // was changed underneath the cache (rollback from the journal).
    void Reload();
    bool HasChanges() const { return !m_dirty.empty(); }
    std::size_t ChangedPages() const { return m_dirty.size(); }

    // Savepoints; DiscardChanges() and Reload() drop every open one. Anything
    // read from pages must be read again after RollbackToSavepoint().
    void BeginSavepoint();
    void ReleaseSavepoint();
    void RollbackToSavepoint();
    std::size_t SavepointDepth() const { return m_savepoints.Depth(); }
    // Saved images kept in memory before further ones go to a temporary file.
    void SetSavepointMemoryLimit(std::size_t pages) { m_savepoints.SetMemoryLimit(pages); }

    void SetChangeHook(PageChangeHook* hook) { m_hook = hook; }
    PageFile& File() { return *m_file; }

private:
    struct Entry {
        std::shared_ptr<PageBuffer> buffer;
        std::list<std::uint32_t>::iterator lruPos;
    };

    std::shared_ptr<PageBuffer> Load(std::uint32_t pageNo) const;
    void Touch(Entry& entry, std::uint32_t pageNo) const;
    void EvictClean() const;
    void MarkDirty(std::uint32_t pageNo, const PageBuffer& original);

    std::unique_ptr<PageFile> m_file;
    std::size_t m_cachePages;
    std::uint32_t m_pageCount;
    std::uint32_t m_flushedPageCount;
    mutable std::unordered_map<std::uint32_t, Entry> m_cache;
    mutable std::list<std::uint32_t> m_lru; // most recent at front
    std::set<std::uint32_t> m_dirty;        // ordered, so Flush writes in page order
    PageChangeHook* m_hook = nullptr;
    PageSavepoints m_savepoints;
    std::uint64_t m_flushCount = 0;
};

} // namespace jet
