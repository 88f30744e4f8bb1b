// Default locations of the program's files on a desktop: the asset folder and the store file.
// Pure look-ups; nothing here creates or logs anything.
//
// The asset folder is found from the executable's own folder, never from a fixed prefix, so a
// build tree and an installation under any prefix both work: first "<exe dir>/assets" (the build
// tree), then "<exe dir>/<data folder seen from the binary folder>" ("../share/tiltorbit" for the
// usual bin/ and share/ layout, computed by the build from the install folders).
#pragma once

#include <string>
#include <vector>

namespace platform {

// The folder the running executable is in (from /proc/self/exe); empty when it cannot be found.
std::string executableDir();

// The folders tried for the assets of an executable in `exeDir`, in order (normalised paths).
// Empty when `exeDir` is empty.
std::vector<std::string> assetsDirCandidates(const std::string& exeDir);

// The first of assetsDirCandidates(exeDir) that is an existing folder; empty when none is.
std::string assetsDirFor(const std::string& exeDir);

// The asset folder to use without --assets: assetsDirFor(executableDir()).
std::string defaultAssetsDir();

// The store file for these values of XDG_DATA_HOME and HOME (null: unset):
// "$XDG_DATA_HOME/tiltorbit/store.json" when XDG_DATA_HOME is an absolute path (a relative or
// empty one is ignored, as the XDG base directory rules say), else
// "$HOME/.local/share/tiltorbit/store.json" when HOME is an absolute path. Otherwise empty, and
// `why` says why (the store then lives in memory).
std::string storePathFor(const char* xdgDataHome, const char* home, std::string& why);

// The store file for the process's own environment (storePathFor with getenv).
std::string defaultStorePath(std::string& why);

// Whether `path` is an existing folder.
bool isDirectory(const std::string& path);

}  // namespace platform
