// The assets as files of one folder on a POSIX file system: the desktop's asset folder, the
// headless backend's, and the browser's preloaded files. Answers by asset name
// ("physics/multiple.plist"), the way the engine asks (engine/platform.h).
//
// Invariants:
// - Only regular files are assets: a folder, a device or a broken link is not one.
// - A name with a ".." component or a leading '/' is refused (not an asset, nothing read): the
//   engine's names come from the game, but shape file and texture names pass through data files,
//   and no name reaches outside the folder.
// - An empty folder is the working folder.
#pragma once

#include <string>

namespace platform {

class AssetFolder {
public:
    // Serves the assets below `dir` (default: the working folder).
    explicit AssetFolder(std::string dir = {});
    // Serves from `dir` from now on.
    void setDir(std::string dir);
    const std::string& dir() const { return dir_; }

    // Whether the asset `name` is a regular file below the folder.
    bool has(const std::string& name) const;
    // The whole content of the asset `name`; false (and `bytes` empty) when it is refused,
    // missing, not a regular file or cannot be read to its end.
    bool read(const std::string& name, std::string& bytes) const;

private:
    std::string dir_;
};

}  // namespace platform
