// What backends are created from: the table's one description of every backend, and the
// headless backend's own. Plain structs with defaults.
#pragma once

#include <functional>
#include <string>

#include "engine/design.h"
#include "engine/types.h"
#include "platform/global_top.h"

namespace platform {

class TextMetricsTable;

// What every backend of the table is created from.
struct BackendDef {
    // Screen or window size in pixels; 0 x 0 (the default): the backend's own (headless
    // 750 x 1334, a window fitted to the display).
    engine::Size pixels{0, 0};
    // Window title, where there is a window.
    std::string title = "tiltorbit";
    // PNG file of the window's icon, where there is a window; empty (the default): the
    // desktop's own icon.
    std::string iconFile{};
    // Where a window's leaderboard card finds the global list (a score server's); unset (the
    // default): the card shows the local scores.
    GlobalTopSource globalTop{};
    // Asked for the game of a global row the player chose to watch (DesktopHostDef::watch); null
    // (the default): rows cannot be chosen.
    std::function<void(const GlobalEntry& entry)> watch{};
    // Why that game could not be fetched, once (DesktopHostDef::watchFailure); null: never.
    std::function<std::string()> watchFailure{};
};

// How to create the headless backend.
struct HeadlessDef {
    // Screen size in pixels; default engine::kDesignScreen, 750 x 1334 (one pixel per design
    // unit).
    engine::Size pixels = engine::kDesignScreen;
    // A text-metrics table already read, shared read-only (it must outlive the backend); null
    // (the default): the asset folder's table, read on first use.
    const TextMetricsTable* textMetrics = nullptr;
};

}  // namespace platform
