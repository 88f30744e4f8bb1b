/*
 * Opens and closes controllers as SDL reports them, keeping the handles by instance id so that a
 * removal finds the pad its arrival opened.
 */
#include "platform/sdl/gamepads.h"

#include <SDL.h>

#include <string>

namespace platform {

namespace {

std::string nameOf(SDL_GameController* pad) {
    const char* name = SDL_GameControllerName(pad);
    return name != nullptr ? name : "a gamepad";
}

}  // namespace

Gamepads::~Gamepads() {
    // Needs SDL's controller subsystem still running.
    for (auto& entry : open_) SDL_GameControllerClose(entry.second);
}

void Gamepads::handle(const SDL_Event& e) {
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        // `which` is the device index here; the open pad is known by its instance id.
        const int index = e.cdevice.which;
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        // A negative id is SDL's error. Opening a known pad again would add a reference that the
        // single close does not release.
        if (id < 0 || open_.count(id) != 0) return;
        SDL_GameController* pad = SDL_GameControllerOpen(index);
        if (pad == nullptr) {
            link_.log(std::string("gamepad: cannot open one (") + SDL_GetError() + ")");
            return;
        }
        open_.emplace(id, pad);
        link_.log("gamepad: " + nameOf(pad) + " connected");
    } else if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        // Here `which` is the instance id; a pad that failed to open is not found.
        auto it = open_.find(e.cdevice.which);
        if (it == open_.end()) return;
        // The name is read before the handle is closed.
        link_.log("gamepad: " + nameOf(it->second) + " removed");
        SDL_GameControllerClose(it->second);
        open_.erase(it);
    }
}

}  // namespace platform
