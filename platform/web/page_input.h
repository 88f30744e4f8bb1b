// Input the page around the game asks for: its history's back step (a phone's back button), its
// pause and its settings control. Each request becomes the same engine input event that the SDL
// backend makes of the matching key or window event, so the game handles it exactly as that.
//
// Invariants:
// - Requests wait here until the backend's next pollInput(), which hands them over after SDL's
//   own events of that frame, in the order they were made, and forgets them.
// - Nothing is sent to the game while no request is made: traces and dumps stay as they are.
#pragma once

#include <vector>

#include "engine/platform.h"

namespace platform {

class PageInput {
public:
    // The game's back key, as Escape or a phone's Back key released (ends the game).
    void pressBack();
    // The game paused and going on again, as the page hidden and shown (Background, Foreground).
    void pause();
    void resume();
    // Sound off or on, as the M key (remembered in the store as MUTED).
    void toggleSound();
    // The colour-blind symbols on or off, as the S key (remembered as SYMBOLS).
    void toggleSymbols();

    // Appends the waiting requests to `out` and forgets them.
    void takeInto(std::vector<engine::InputEvent>& out);

private:
    std::vector<engine::InputEvent> pending_;
};

}  // namespace platform
