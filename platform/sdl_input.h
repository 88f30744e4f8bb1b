// Turns SDL events into the engine's input events. Pure apart from reading the event: the caller
// passes the viewport (drawable pixels and layout) and the window's size in points, so it can be
// driven with made-up events.
//
// Invariants:
// - Positions go through pixelToDesign with the same viewport the frame is drawn with. Mouse
//   positions (window points) are scaled to drawable pixels first (HiDPI); fingers are 0..1 of
//   the window.
// - One touch at a time: a press while the left mouse button or a finger is down is ignored, and
//   so is the release of anything but the touch that is down. Every touch has touchId 0.
// - Mouse events SDL makes from fingers are ignored (the finger events count); only the left
//   mouse button touches.
// - Background and Foreground are emitted only on a change of state, starting in the foreground.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform.h"
#include "platform/viewport.h"

union SDL_Event;

namespace platform {

class InputTranslator {
public:
    // Appends to `out` what `e` means, if anything.
    void translate(const SDL_Event& e, const Viewport& v, engine::Size windowPoints,
                   std::vector<engine::InputEvent>& out);

private:
    void setBackground(bool background, std::vector<engine::InputEvent>& out);

    enum class Touch { None, Mouse, Finger };
    Touch touch_ = Touch::None;
    std::int64_t fingerId_ = 0;
    bool background_ = false;
};

}  // namespace platform
