#include "PosixFileIo.h"

#include "Error.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace jet {

std::unique_ptr<FileIo> OpenPosixFile(const std::string& path, OpenMode mode) {
    return std::make_unique<PosixFileIo>(path, mode);
}

PosixFileIo::PosixFileIo(const std::string& path, OpenMode mode) : m_path(path) {
    int flags = O_CLOEXEC;
    switch (mode) {
    case OpenMode::ReadOnly: flags |= O_RDONLY; break;
    case OpenMode::ReadWrite: flags |= O_RDWR; break;
    case OpenMode::CreateNew: flags |= O_RDWR | O_CREAT | O_EXCL; break;
    }
    m_writable = mode != OpenMode::ReadOnly;
    do {
        m_fd = ::open(path.c_str(), flags, 0644);
    } while (m_fd < 0 && errno == EINTR);
    if (m_fd < 0) throw IoError(path, mode == OpenMode::CreateNew ? "create" : "open", errno);
    struct stat info {};
    if (::fstat(m_fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        throw IoError(path, "open", EISDIR);
    }
}

PosixFileIo::~PosixFileIo() {
    if (m_fd >= 0) ::close(m_fd);
}

std::uint64_t PosixFileIo::Size() {
    struct stat info {};
    if (::fstat(m_fd, &info) != 0) throw IoError(m_path, "get the size of", errno);
    return static_cast<std::uint64_t>(info.st_size);
}

std::size_t PosixFileIo::ReadAt(std::uint64_t byteOffset, std::span<std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pread(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(byteOffset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(m_path, "read", errno);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void PosixFileIo::WriteAt(std::uint64_t byteOffset, std::span<const std::uint8_t> data) {
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::pwrite(m_fd, data.data() + done, data.size() - done, static_cast<off_t>(byteOffset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            throw IoError(m_path, "write", errno);
        }
        if (n == 0) throw IoError(m_path, "write", ENOSPC);
        done += static_cast<std::size_t>(n);
    }
}

void PosixFileIo::Truncate(std::uint64_t byteSize) {
    int rc;
    do {
        rc = ::ftruncate(m_fd, static_cast<off_t>(byteSize));
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) throw IoError(m_path, "resize", errno);
}

void PosixFileIo::Sync() {
    if (::fsync(m_fd) != 0) throw IoError(m_path, "flush", errno);
}

} // namespace jet
