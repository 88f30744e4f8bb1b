// Default locations of the program's files: the asset folder and the desktop store file.
#pragma once

#include <string>

namespace runner {

// The folder the running executable is in; empty when it cannot be found.
std::string executableDir();

// The asset folder to use without --assets: "<executable's folder>/assets" when it exists, else
// the installed location. Empty when neither exists.
std::string defaultAssetsDir();

// The desktop store file: $XDG_DATA_HOME/tiltorbit/store.json, else
// $HOME/.local/share/tiltorbit/store.json; empty when neither variable is set (store in memory).
std::string defaultStorePath();

// Whether `path` is an existing folder.
bool isDirectory(const std::string& path);

}  // namespace runner
