// Turns SDL events into the replay viewer's requests while a window watches a game
// (WatchingDef). Pure apart from reading the event: the caller passes where the pointer's
// places map to, so it can be driven with made-up events.
//
// Invariants:
// - Keys (held keys repeat where marked), pad buttons and the pointer ask the controls:
//     Space, pad A or Start                 pressed: play or pause
//     Left, Right (pad d-pad left, right)   pressed, repeating: 5 s back or on
//     comma, period (pad shoulders)         pressed, repeating: a frame back or on (pauses)
//     [, ] (pad d-pad down, up)             pressed: slower, faster
//     the left button or a finger           on the bar's button: play or pause; on its track:
//                                           go there, and on while it is dragged; on the game
//                                           (above the bar): play or pause; elsewhere nothing
//     F11, Alt+Enter                        pressed: the window asks for fullscreen on or off
// - The release of Escape, Backspace, Back or a pad's B or Back is the back key (KeyUp with
//   SDLK_AC_BACK), only of a press made during the watch: the release of the key that chose
//   the game to watch may come once the watch has begun. Closing the window is Quit.
// - Mouse events SDL makes from fingers are ignored (the finger events count).
// - Without controls only the back key and Quit work.
#pragma once

#include <vector>

#include "engine/platform.h"
#include "platform/sdl/sdl_input.h"
#include "platform/viewer_controls.h"

union SDL_Event;

namespace platform {

// Where a window's pointer places map to.
struct PointerMap {
    // The frame's drawable pixels and its visible design size.
    engine::Size pixels{0, 0};
    engine::Size visible{0, 0};
    // The window's size in points; 0 x 0: SDL gives the mouse in the frame's pixels already (a
    // frame of its own size, under SDL's logical size).
    engine::Size windowPoints{0, 0};
};

class WatchingInput {
public:
    // Asks `controls` (not owned; may be null).
    explicit WatchingInput(ViewerControls* controls = nullptr) : controls_(controls) {}

    // Appends the back key or Quit to `out` when `e` is one, asks the controls what `e` asks of
    // the viewer, and returns what it asks of the window.
    WindowRequest translate(const SDL_Event& e, const PointerMap& map,
                            std::vector<engine::InputEvent>& out);

private:
    void key(const SDL_Event& e);
    void pad(const SDL_Event& e);
    void press(const engine::Vec2& at, const engine::Size& visible);
    void ask(ViewerRequest::Kind kind, long frames = 0);

    ViewerControls* controls_;
    bool pressed_ = false;   // a key, button or finger went down during the watch
    bool dragging_ = false;  // the bar's track is being dragged
};

}  // namespace platform
