// What a backend keeps of the engine that owns it: the engine's log and the asset folder, handed
// over by Platform::attach. Every backend line goes through log(), so it reaches the engine's log
// (and the trace); before the engine attaches the backend (while it is being made), and after,
// lines go to standard error in the same form. Never to standard output. The assets are served
// by name from the folder the engine named (the working folder until then).
#pragma once

#include <string>

#include "engine/platform.h"
#include "platform/posix/asset_folder.h"

namespace platform {

class BackendLink {
public:
    // Keeps `link` (its log pointer is not owned) until the next attach, and serves the assets
    // from its folder.
    void attach(const engine::PlatformLink& link) {
        link_ = link;
        assets_.setDir(link.assetsDir);
    }

    // Writes one log line.
    void log(const std::string& text) const;
    // The asset folder, by name.
    const AssetFolder& assets() const { return assets_; }
    // The file of an asset name below the folder, for log lines that say where it was looked
    // for; nothing is read through it.
    std::string assetFile(const std::string& name) const {
        return assets_.dir().empty() ? name : assets_.dir() + "/" + name;
    }

private:
    engine::PlatformLink link_;
    AssetFolder assets_;
};

}  // namespace platform
