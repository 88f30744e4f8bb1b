// Where saved data lives. The store (engine/services/store.h) keeps its key-value logic, its file
// format and its rules for unreadable files; a platform supplies the file operations below: plain
// files with an atomic replace on the desktop (platform/posix/posix_persistence.h), files mirrored
// into IndexedDB in a browser (a wrapper that syncs after each replace).
//
// Invariants:
// - replace() is atomic: whenever the process dies, `path` holds the old bytes or the new ones,
//   never a mix, and a replace that reports success has reached the disk.
// - Nothing here logs. Every failure comes back with a short reason; the caller logs it once.
// - A running replace() is never disturbed by removeLeftovers() in another process.
// - While one process holds lock(path), no other process's lock(path) returns: a store that reads,
//   merges and replaces under it loses no other process's write.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

// A lock taken by Persistence::lock; released when destroyed.
class StoreLock {
public:
    virtual ~StoreLock() = default;
};

// What read() found at a path.
struct StoredText {
    enum class State {
        Absent,      // nothing there (or a folder on the way is missing): nothing saved yet
        Text,        // a file; `text` holds its bytes
        Unreadable,  // a file that cannot be read (e.g. no permission); `reason` says why
        // Something else (a folder, a FIFO, a device...); `reason` ends "<path> is ...":
        // "a folder, not a file" or "not a regular file".
        NotAFile,
    };
    State state = State::Absent;
    std::string text;
    std::string reason;
};

class Persistence {
public:
    virtual ~Persistence() = default;

    // The content of the file at `path`, read with a bound: at most `maxBytes` + 1 bytes, so a
    // text longer than `maxBytes` says the file is larger (the rest is never read).
    virtual StoredText read(const std::string& path, std::size_t maxBytes) = 0;
    // Replaces the file at `path` with `bytes` atomically, creating its folder when missing. When
    // `path` is a symbolic link, the file it leads to is replaced (created for a dangling link)
    // and the link stays.
    // False, with `error` set (e.g. "rename: Is a directory"), when it cannot; the old file is
    // then untouched and nothing is left behind.
    virtual bool replace(const std::string& path, const std::string& bytes, std::string& error) = 0;
    // Renames the file at `path` (for a symbolic link, the file it leads to) to the first free
    // "<file>.corrupt-N" (N = 1, 2, ...) and returns that name; empty, with `error` set, when it
    // cannot be renamed.
    virtual std::string setAside(const std::string& path, std::string& error) = 0;
    // Removes what replace() calls on `path` left behind when their process died mid-way, but
    // nothing that a running process is writing now. Returns how many files went.
    virtual int removeLeftovers(const std::string& path) = 0;
    // Waits for, then takes, the lock that orders every process's writes of the file at `path`
    // (a store holds it from reading the file to replacing it). Leaves nothing on disk that was
    // not there, but may create the file's folder. Null, with `error` set, when it cannot be
    // taken.
    virtual std::unique_ptr<StoreLock> lock(const std::string& path, std::string& error) = 0;
    // The store file to use when none is given; empty when there is no place for one (the store
    // then lives in memory; `why` says why).
    virtual std::string defaultStorePath(std::string& why) const = 0;
};

}  // namespace engine
