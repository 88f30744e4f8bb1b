#include "platform/web/page_input.h"

#include <SDL.h>

namespace platform {

void PageInput::pressBack() {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::KeyUp;
    // The key code the SDL backend gives every back key (platform/sdl/sdl_input.h).
    ev.key = SDLK_AC_BACK;
    pending_.push_back(ev);
}

void PageInput::pause() {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::Background;
    pending_.push_back(ev);
}

void PageInput::resume() {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::Foreground;
    pending_.push_back(ev);
}

void PageInput::toggleSound() {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::ToggleMute;
    pending_.push_back(ev);
}

void PageInput::toggleSymbols() {
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::ToggleSymbols;
    pending_.push_back(ev);
}

void PageInput::takeInto(std::vector<engine::InputEvent>& out) {
    // Appending keeps the events already in `out` ahead of these; without the clear that follows,
    // the next call would deliver the same requests again.
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

}  // namespace platform
