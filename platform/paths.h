// Default locations of the program's files on a desktop: the asset folder and the store file.
// Pure look-ups; nothing here creates or logs anything.
#pragma once

#include <string>

namespace platform {

// The folder the running executable is in (from /proc/self/exe); empty when it cannot be found.
std::string executableDir();

// The asset folder to use without --assets: "<executable's folder>/assets" when it exists, else
// the installed location. Empty when neither exists.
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
