// Bounds-checked little-endian access to the bytes of one page (or of any
// buffer that came from pages, such as a table definition assembled from its
// continuation pages). Every read and write checks its range and throws
// jet::CorruptFile naming the file, the page and the offset, so that damaged
// files end in a clear error and never in a crash.
//
// A view shares ownership of its buffer: a page stays valid as long as a view
// of it exists, even if the pager evicts it from its cache meanwhile.
#pragma once

#include "Error.h"
#include "PageNo.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace jet {

using PageBuffer = std::vector<std::uint8_t>;

class PageView {
public:
    PageView() = default;
    // path is shared by all views of one file; owner keeps bytes alive (may be null
    // when the caller guarantees the lifetime itself).
    PageView(std::span<const std::uint8_t> bytes, PageNo pageNo, std::shared_ptr<const std::string> path,
             std::shared_ptr<const void> owner = nullptr);

    PageNo Page() const { return m_pageNo; }
    std::size_t Size() const { return m_bytes.size(); }
    const std::string& Path() const;

    std::uint8_t U8At(std::size_t offset) const;
    std::uint16_t U16At(std::size_t offset) const;
    std::uint32_t U24At(std::size_t offset) const;
    std::uint32_t U32At(std::size_t offset) const;
    std::uint64_t U64At(std::size_t offset) const;
    std::int16_t I16At(std::size_t offset) const { return static_cast<std::int16_t>(U16At(offset)); }
    std::int32_t I32At(std::size_t offset) const { return static_cast<std::int32_t>(U32At(offset)); }
    std::int64_t I64At(std::size_t offset) const { return static_cast<std::int64_t>(U64At(offset)); }
    float F32At(std::size_t offset) const;
    double F64At(std::size_t offset) const;
    // Row pointer stored as 1 byte row number + 3-byte little-endian page.
    RowPointer RowPointerAt(std::size_t offset) const { return RowPointer::FromU32(U32At(offset)); }

    // byteCount bytes from offset, checked.
    std::span<const std::uint8_t> BytesAt(std::size_t offset, std::size_t byteCount) const;
    // A sub-view of byteCount bytes (offsets inside it are relative to offset).
    PageView Sub(std::size_t offset, std::size_t byteCount) const;
    std::span<const std::uint8_t> All() const { return m_bytes; }

    // Throws CorruptFile for this page at offset.
    [[noreturn]] void Fail(std::size_t offset, const std::string& what) const;
    void Require(std::size_t offset, std::size_t byteCount) const;

protected:
    std::span<const std::uint8_t> m_bytes;
    PageNo m_pageNo{};
    std::shared_ptr<const std::string> m_path;
    std::shared_ptr<const void> m_owner;
    std::size_t m_baseOffset = 0; // offset of m_bytes inside the page, for messages
};

// The writable view Pager::Writable hands out; all other code only reads.
class WritablePageView : public PageView {
public:
    WritablePageView() = default;
    WritablePageView(std::span<std::uint8_t> bytes, PageNo pageNo, std::shared_ptr<const std::string> path,
                     std::shared_ptr<void> owner);

    void SetU8(std::size_t offset, std::uint8_t value);
    void SetU16(std::size_t offset, std::uint16_t value);
    void SetU24(std::size_t offset, std::uint32_t value);
    void SetU32(std::size_t offset, std::uint32_t value);
    void SetU64(std::size_t offset, std::uint64_t value);
    void SetI16(std::size_t offset, std::int16_t value) { SetU16(offset, static_cast<std::uint16_t>(value)); }
    void SetI32(std::size_t offset, std::int32_t value) { SetU32(offset, static_cast<std::uint32_t>(value)); }
    void SetI64(std::size_t offset, std::int64_t value) { SetU64(offset, static_cast<std::uint64_t>(value)); }
    void SetF32(std::size_t offset, float value);
    void SetF64(std::size_t offset, double value);
    void SetRowPointer(std::size_t offset, RowPointer pointer) { SetU32(offset, pointer.ToStored()); }
    void SetBytes(std::size_t offset, std::span<const std::uint8_t> bytes);
    void Fill(std::size_t offset, std::size_t byteCount, std::uint8_t value);
    std::span<std::uint8_t> MutableBytesAt(std::size_t offset, std::size_t byteCount);

private:
    std::span<std::uint8_t> m_mutable;
};

} // namespace jet
