// Exclusive write access to a database file. Access keeps a lock file beside
// an open database: NAME.ldb for NAME.mdb, NAME.laccdb for NAME.accdb. We
// create it when we open a database for writing (removing it on close if we
// created it) and hold an OS lock (flock) on it for as long as the database
// is open. The OS lock decides: a lock file left behind by a crashed program
// has no live holder and is simply taken over, while a second writer, in
// this process or another, is refused with a clear message.
#pragma once

#include <memory>
#include <string>

namespace jet {

class WriteLock {
public:
    // Throws Error when another writer holds the lock.
    explicit WriteLock(const std::string& databasePath);
    ~WriteLock();
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

    // Takes the lock only if it is free; nullptr when another writer holds it.
    static std::unique_ptr<WriteLock> TryAcquire(const std::string& databasePath);

    // NAME.laccdb for a .accdb file, NAME.ldb otherwise.
    static std::string LockFilePath(const std::string& databasePath);
    const std::string& Path() const { return m_lockPath; }

private:
    struct Untaken {};
    WriteLock(const std::string& databasePath, Untaken);
    bool Take();

    std::string m_databasePath;
    std::string m_lockPath;
    int m_fd = -1;
    bool m_created = false;
};

} // namespace jet
