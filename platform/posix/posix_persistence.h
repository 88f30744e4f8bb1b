// Saved data as plain files on a POSIX system; used by both desktop backends.
//
// Invariants:
// - replace() writes "<path>.tmp-<pid>" in the same folder, fsyncs it, renames it over `path`
//   and fsyncs the folder, so the file is always the old one or the new one.
// - While it writes, replace() holds an exclusive flock on its temporary file, from creating it
//   until after the rename. The kernel drops the lock when the process dies, so a temporary file
//   that nobody holds locked was left by a dead writer: removeLeftovers() removes exactly those.
// - A failed replace() removes its own temporary file; only a killed process leaves one.
// - A symbolic link at `path` is followed (realpath, when flushing): the temporary file, the
//   rename and the folder fsync happen next to the file it leads to, and the link stays. A
//   dangling link's target is created. setAside(), removeLeftovers() and lock() follow it the
//   same way.
// - lock() is an exclusive flock on the folder of the file (behind any link), so it needs no
//   file of its own and the kernel drops it when its process dies.
#pragma once

#include "engine/persistence.h"

namespace platform {

class PosixPersistence : public engine::Persistence {
public:
    engine::StoredText read(const std::string& path, std::size_t maxBytes) override;
    bool replace(const std::string& path, const std::string& bytes, std::string& error) override;
    std::string setAside(const std::string& path, std::string& error) override;
    int removeLeftovers(const std::string& path) override;
    std::unique_ptr<engine::StoreLock> lock(const std::string& path, std::string& error) override;
    // $XDG_DATA_HOME/tiltorbit/store.json, else $HOME/.local/share/tiltorbit/store.json
    // (platform/posix/paths.h).
    std::string defaultStorePath(std::string& why) const override;
};

}  // namespace platform
