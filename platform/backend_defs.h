// What backends are created from: the table's one description of every backend, and the
// headless backend's own. Plain structs with defaults.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/design.h"
#include "engine/types.h"
#include "platform/global_top.h"
#include "platform/viewer_controls.h"

namespace platform {

class TextMetricsTable;

// What a window backend leaves behind when it goes, for the next run the program makes (a
// watched game, then playing on), so that the next window backend takes the same window: its
// size and place never change from one run to the next. Owned by the program for as long as it
// makes runs; destroying it closes the window.
class KeptWindow {
public:
    virtual ~KeptWindow() = default;
};

// How a window shows a game being watched (a replay, in the viewer): the viewer's keys and its
// bar work, and nothing else reaches the game.
struct WatchingDef {
    // Whether the window is watching; default false (the player plays). While it watches, the
    // keys and the pointer ask `controls` (Space, a click off the bar: play or pause; Left and
    // Right: 5 s back or on; comma and period: a frame back or on; [ and ]: slower, faster; a
    // press or drag on the bar's track: go there), the release of Escape, Backspace, Back or a
    // pad's B or Back is the back key (KeyUp, SDLK_AC_BACK), and closing the window is Quit.
    bool on = false;
    // The line under the bar (e.g. "Esc: back to the game"); empty (the default): none.
    std::string note{};
    // The font asset of the bar's labels; default none (no labels).
    std::string font{};
    // The viewer's requests and what its bar shows (not owned; it outlives the backend). Null
    // (the default): no bar, and only the back key works.
    ViewerControls* controls = nullptr;
};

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
    // Where the card finds the day's list in a daily run (DesktopHostDef::dailyTop); unset (the
    // default): not a daily run.
    DailyTopSource dailyTop{};
    // What became of the player's games at that server, for the card to say; unset (the
    // default): the card says nothing of it.
    ScoreStatusSource scoreStatus{};
    // Asked for the game of a global row the player chose to watch (DesktopHostDef::watch); null
    // (the default): rows cannot be chosen.
    std::function<void(const GlobalEntry& entry)> watch{};
    // Why that game could not be fetched, once (DesktopHostDef::watchFailure); null: never.
    std::function<std::string()> watchFailure{};
    // A window draws frames of this many pixels, scaled to fit and letterboxed, whatever its own
    // size (a replay at the screen it was recorded on); 0 x 0 (the default): the window's own
    // drawable size. Headless, `pixels` is the screen.
    engine::Size framePixels{0, 0};
    // Whether, and how, a window watches a game (WatchingDef); default not.
    WatchingDef watching{};
    // Where a window backend leaves its window when it goes, and takes it from when it opens
    // (KeptWindow); not owned, outlives the backend. Null (the default): the window opens and
    // closes with the backend.
    std::unique_ptr<KeptWindow>* keptWindow = nullptr;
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
