// Saved data in a browser: the POSIX file operations on emscripten's file system, in a folder
// that is mirrored into the page's IndexedDB after every change.
//
// Invariants:
// - Every replace() and setAside() that succeeds is followed by a write-back of the save folder
//   (platform/web/web_page.h: persistSaves), so a flush of the store reaches IndexedDB without
//   waiting for the page to close, and a replace is mirrored at once into localStorage
//   (mirrorSave), which survives a page closed before IndexedDB has finished.
// - The store's file defaults to "<kSaveFolder>/store.json".
#pragma once

#include "platform/posix/posix_persistence.h"

namespace platform {

class IdbPersistence : public engine::Persistence {
public:
    engine::StoredText read(const std::string& path, std::size_t maxBytes) override {
        return files_.read(path, maxBytes);
    }
    bool replace(const std::string& path, const std::string& bytes, std::string& error) override;
    std::string setAside(const std::string& path, std::string& error) override;
    int removeLeftovers(const std::string& path) override { return files_.removeLeftovers(path); }
    std::unique_ptr<engine::StoreLock> lock(const std::string& path, std::string& error) override {
        return files_.lock(path, error);
    }
    std::string defaultStorePath(std::string& why) const override;

private:
    PosixPersistence files_;
};

}  // namespace platform
