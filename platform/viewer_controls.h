// The replay viewer's bar, as the platform layer knows it: what the player asked of the viewer
// (play or pause, a seek, a frame step, a speed), queued by the backend that reads the keys and
// the pointer, and what the bar shows (where the watch stands, its length, its speed), set by the
// viewer; plus the bar's drawing and its geometry, the one place both the drawing and the
// pointer read.
//
// Invariants:
// - The bar is an overlay: it is drawn over the frame a window presents, never into the scene,
//   its dump or its screenshots.
// - Positions are frames from the watch's start (60 a second): 0 is before the first frame ran,
//   `frames` the last frame.
// - Requests wait here, in the order they were made, until the viewer takes them.
// - The geometry is in design units (origin bottom-left) of the visible area the frame is drawn
//   for, so a point mapped for the game's input hits the bar where the bar is drawn.
#pragma once

#include <string>
#include <vector>

#include "engine/platform.h"

namespace platform {

// One request of the player's.
struct ViewerRequest {
    enum class Kind {
        PlayPause,  // play if paused, pause if playing
        Jump,       // move by `frames` (negative: back), keeping play or pause
        Step,       // pause, then move by `frames` (one frame back or forward)
        SeekTo,     // go to the frame `frames` (the bar dragged), keeping play or pause
        Slower,     // the next lower speed
        Faster,     // the next higher speed
    };
    Kind kind = Kind::PlayPause;
    long frames = 0;
};

// What the bar shows.
struct ViewerBar {
    long frame = 0;       // where the watch stands
    long frames = 0;      // its last frame
    bool paused = false;  // paused (the button then offers to play)
    float speed = 1.0f;   // 0.25, 0.5, 1, 2 or 4
};

// The part of the bar under a point.
enum class BarPart { None, Button, Track };

class ViewerControls {
public:
    // Queues a request (the backend, as the player makes it).
    void ask(const ViewerRequest& request) { asked_.push_back(request); }
    // The requests made since the last call, in order.
    std::vector<ViewerRequest> take();
    // Sets what the bar shows (the viewer, before each frame is shown).
    void show(const ViewerBar& bar) { bar_ = bar; }
    const ViewerBar& bar() const { return bar_; }

private:
    std::vector<ViewerRequest> asked_;
    ViewerBar bar_;
};

// The bar's height above the bottom of the visible area, design units.
constexpr float kViewerBarHeight = 130.0f;

// Which part of the bar lies under `point` (design units) of a visible area `visible`.
BarPart barPartAt(const engine::Vec2& point, const engine::Size& visible);
// The frame of the bar's track under the horizontal place `x` (design units), for a watch of
// `frames` frames: the track's ends are 0 and `frames`, points beyond them the ends.
long trackFrameAt(float x, const engine::Size& visible, long frames);

// Appends the bar's drawing for `bar` over a frame of visible size `visible`, with labels in the
// font asset `font` and `note` (the way out; empty: none) on its lower row.
void appendViewerBar(const ViewerBar& bar, const engine::Size& visible, const std::string& font,
                     const std::string& note, engine::DrawList& out);

// "m:ss" of a number of frames (60 a second), for the bar and the viewer's lines.
std::string clockOf(long frames);

}  // namespace platform
