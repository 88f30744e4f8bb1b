/*
 * Changes the file first, and touches the localStorage mirror and IndexedDB only after that has
 * succeeded.
 */
#include "platform/web/idb_persistence.h"

#include "platform/web/web_page.h"

namespace platform {

bool IdbPersistence::replace(const std::string& path, const std::string& bytes,
                             std::string& error) {
    if (!files_.replace(path, bytes, error)) return false;
    mirrorSave(path, bytes);
    persistSaves();
    return true;
}

std::string IdbPersistence::setAside(const std::string& path, std::string& error) {
    std::string moved = files_.setAside(path, error);
    if (!moved.empty()) {
        // A usable mirror left here would win at the next mount, where the folder has no copy, and
        // bring the moved file back.
        forgetSave(path);
        persistSaves();
    }
    return moved;
}

std::string IdbPersistence::defaultStorePath(std::string&) const {
    return std::string(kSaveFolder) + "/store.json";
}

}  // namespace platform
