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
//   Losing the window's focus, or minimising or hiding it, is the background; getting the focus
//   back, restoring or showing it, the foreground.
// - Keys, as players of desktop games expect (everything else does nothing):
//     Escape, Backspace, the Back key   released: KeyUp with SDLK_AC_BACK (the game's back key)
//     Space, Enter                      pressed: MenuKey Press, tapping the middle of the layout
//     Left, Right                       pressed: MenuKey Left or Right, tapping at 1/4 or 3/4 of
//                                       the layout's width, mid height (both modes play from
//                                       the keyboard)
//     Tab, Shift+Tab                    pressed: MenuKey Next or Previous (no tap)
//     Up, Down                          pressed: MenuKey Up or Down (no tap)
//     M                                 pressed: ToggleMute
//     S                                 pressed: ToggleSymbols (the colour-blind symbols)
//     F11, Alt+Enter                    pressed: the window asks for fullscreen on or off
//   A menu key moves the focus of a menu on screen, or taps where it says when none takes it
//   (InputEvent::Type::MenuKey). Menu keys follow the one-touch rule (ignored while the mouse or
//   a finger is down); held keys' repeats do nothing.
// - Game controller buttons (SDL_GameController; opening them is Gamepads' job):
//     A, Start                          pressed: as Enter
//     B, Back                           released: the back key
//     d-pad left, left shoulder         pressed: as Left
//     d-pad right, right shoulder       pressed: as Right
//     d-pad up, d-pad down              pressed: as Up, Down
//   Every other button and the sticks do nothing; plain joystick events are ignored.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform.h"
#include "platform/sdl/viewport.h"

union SDL_Event;

namespace platform {

// What an event asks of the window itself rather than of the game.
enum class WindowRequest {
    None,
    ToggleFullscreen,
};

class InputTranslator {
public:
    // Appends to `out` what `e` means for the game, if anything, and returns what it asks of the
    // window.
    WindowRequest translate(const SDL_Event& e, const Viewport& v, engine::Size windowPoints,
                            std::vector<engine::InputEvent>& out);

private:
    WindowRequest keyDown(const SDL_Event& e, const Viewport& v,
                          std::vector<engine::InputEvent>& out);
    void padButton(const SDL_Event& e, const Viewport& v,
                   std::vector<engine::InputEvent>& out) const;
    // Appends the menu key `key` with the point it taps, unless a touch is down.
    void menuKey(engine::MenuKey key, const Viewport& v,
                 std::vector<engine::InputEvent>& out) const;
    void setBackground(bool background, std::vector<engine::InputEvent>& out);

    enum class Touch { None, Mouse, Finger };
    Touch touch_ = Touch::None;
    std::int64_t fingerId_ = 0;
    bool background_ = false;
};

}  // namespace platform
