// The storage layer's only door to the operating system. Everything above it
// reads and writes through this interface, so tests can substitute a file
// that fails (short writes, disk full, losing everything after write N).
// Implementations throw jet::IoError with the path and the system's reason.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace jet {

enum class OpenMode {
    ReadOnly,
    ReadWrite,
    CreateNew, // read-write, fails if the file already exists
};

class FileIo {
public:
    virtual ~FileIo() = default;

    virtual const std::string& Path() const = 0;
    virtual bool IsWritable() const = 0;
    virtual std::uint64_t Size() = 0;
    // Reads up to data.size() bytes at byteOffset; returns how many were read
    // (fewer only at end of file).
    virtual std::size_t ReadAt(std::uint64_t byteOffset, std::span<std::uint8_t> data) = 0;
    // Writes all of data at byteOffset, extending the file if needed.
    virtual void WriteAt(std::uint64_t byteOffset, std::span<const std::uint8_t> data) = 0;
    virtual void Truncate(std::uint64_t byteSize) = 0;
    // Makes everything written so far durable.
    virtual void Sync() = 0;
};

// Opens a real file with POSIX calls (see PosixFileIo.h).
std::unique_ptr<FileIo> OpenPosixFile(const std::string& path, OpenMode mode);

} // namespace jet
