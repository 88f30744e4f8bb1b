// What a backend keeps of the engine that owns it: the engine's log and the asset folder, handed
// over by Platform::attach. Every backend line goes through log(), so it reaches the engine's log
// (and the trace); before the engine attaches the backend (while it is being made), and after,
// lines go to standard error in the same form. Never to standard output.
#pragma once

#include <string>

#include "engine/platform.h"

namespace platform {

class BackendLink {
public:
    // Keeps `link` (its log pointer is not owned) until the next attach.
    void attach(const engine::PlatformLink& link) { link_ = link; }

    // Writes one log line.
    void log(const std::string& text) const;
    // The file of an asset name: below the asset folder, or the name itself when it is an
    // absolute path or no folder was given.
    std::string assetFile(const std::string& name) const {
        return engine::assetPathIn(link_.assetsDir, name);
    }

private:
    engine::PlatformLink link_;
};

}  // namespace platform
