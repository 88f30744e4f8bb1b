// The game controllers plugged in: each one SDL reports (SDL_CONTROLLERDEVICEADDED, also for the
// pads already there when the subsystem starts) is opened, so that its buttons send
// SDL_CONTROLLERBUTTON events, and closed again when it goes (SDL_CONTROLLERDEVICEREMOVED). What
// the buttons mean is InputTranslator's (sdl_input.h).
//
// Invariants:
// - At most one open handle per device; a pad pulled out and plugged in again is a new device.
// - Every pad that comes or goes is logged once ("gamepad: NAME connected" / "... removed").
// - Closing everything (the destructor) leaves SDL's own reference counts as they were.
#pragma once

#include <map>

#include "platform/backend_link.h"

union SDL_Event;
struct _SDL_GameController;

namespace platform {

class Gamepads {
public:
    // Logs through `link` (not owned; outlives this).
    explicit Gamepads(const BackendLink& link) : link_(link) {}
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    // Opens or closes a pad for a device event; other events are left alone.
    void handle(const SDL_Event& e);
    // Pads open now.
    int count() const { return static_cast<int>(open_.size()); }

private:
    const BackendLink& link_;
    std::map<int, _SDL_GameController*> open_;  // by joystick instance id
};

}  // namespace platform
