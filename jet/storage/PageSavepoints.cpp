#include "PageSavepoints.h"

#include "Error.h"

namespace jet {

void PageSavepoints::Begin(std::uint32_t pageCount, std::uint64_t flushCount) {
    m_marks.push_back(Mark{pageCount, flushCount, {}});
}

void PageSavepoints::BeforeChange(std::uint32_t pageNo, std::span<const std::uint8_t> bytes, bool dirty) {
    if (m_marks.empty()) return;
    Mark& mark = m_marks.back();
    if (pageNo >= mark.pageCount || mark.saved.count(pageNo)) return;
    mark.saved.emplace(pageNo, SavedPage{std::vector<std::uint8_t>(bytes.begin(), bytes.end()), dirty});
}

void PageSavepoints::Release() {
    if (m_marks.empty()) throw Error("There is no savepoint to release");
    Mark inner = std::move(m_marks.back());
    m_marks.pop_back();
    if (m_marks.empty()) return;
    Mark& outer = m_marks.back();
    for (auto& [pageNo, page] : inner.saved)
        if (pageNo < outer.pageCount && !outer.saved.count(pageNo)) {
            // Flushes between the marks do not matter here: the outer mark
            // compares its own flush counter when it is rolled back.
            outer.saved.emplace(pageNo, std::move(page));
        }
}

PageSavepoints::Mark PageSavepoints::Pop() {
    if (m_marks.empty()) throw Error("There is no savepoint to roll back to");
    Mark mark = std::move(m_marks.back());
    m_marks.pop_back();
    return mark;
}

} // namespace jet
