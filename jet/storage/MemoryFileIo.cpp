#include "MemoryFileIo.h"

#include "Error.h"

#include <algorithm>
#include <cerrno>

namespace jet {

std::size_t MemoryFileIo::ReadAt(std::uint64_t byteOffset, std::span<std::uint8_t> data) {
    if (byteOffset >= m_bytes.size()) return 0;
    const std::size_t count = std::min<std::uint64_t>(data.size(), m_bytes.size() - byteOffset);
    std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(byteOffset), count, data.begin());
    return count;
}

void MemoryFileIo::WriteAt(std::uint64_t byteOffset, std::span<const std::uint8_t> data) {
    if (!m_writable) throw IoError(m_path, "write", EBADF);
    if (byteOffset + data.size() > m_bytes.size()) m_bytes.resize(byteOffset + data.size());
    std::copy(data.begin(), data.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(byteOffset));
}

} // namespace jet
