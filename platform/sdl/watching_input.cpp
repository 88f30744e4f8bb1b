#include "platform/sdl/watching_input.h"

#include <SDL.h>

#include "platform/sdl/viewport.h"

namespace platform {

namespace {

// Frames the arrows move (5 s).
constexpr long kJumpFrames = 5 * 60;

// The mouse's place `x`, `y` as SDL gives it, in design units.
engine::Vec2 mouseAt(float x, float y, const PointerMap& map) {
    float sx = 1.0f;
    float sy = 1.0f;
    if (map.windowPoints.width > 0.0f && map.windowPoints.height > 0.0f) {
        sx = map.pixels.width / map.windowPoints.width;
        sy = map.pixels.height / map.windowPoints.height;
    }
    return pixelToDesign(makeViewport(map.pixels, map.visible.width),
                         {(x + 0.5f) * sx, (y + 0.5f) * sy});
}

// A finger's place (0..1 of the window), in design units.
engine::Vec2 fingerAt(float x, float y, const PointerMap& map) {
    return pixelToDesign(makeViewport(map.pixels, map.visible.width),
                         {x * map.pixels.width, y * map.pixels.height});
}

}  // namespace

void WatchingInput::ask(ViewerRequest::Kind kind, long frames) {
    if (controls_ != nullptr) controls_->ask({kind, frames});
}

void WatchingInput::press(const engine::Vec2& at, const engine::Size& visible) {
    if (controls_ == nullptr) return;
    switch (barPartAt(at, visible)) {
        case BarPart::Button:
            ask(ViewerRequest::Kind::PlayPause);
            break;
        case BarPart::Track:
            dragging_ = true;
            ask(ViewerRequest::Kind::SeekTo, trackFrameAt(at.x, visible, controls_->bar().frames));
            break;
        case BarPart::None:
            // A press on the game plays or pauses, as a video's does; on the bar's empty parts
            // it does nothing.
            if (at.y > kViewerBarHeight) ask(ViewerRequest::Kind::PlayPause);
            break;
    }
}

void WatchingInput::key(const SDL_Event& e) {
    using Kind = ViewerRequest::Kind;
    const bool once = e.key.repeat == 0;
    switch (e.key.keysym.sym) {
        case SDLK_SPACE:
            if (once) ask(Kind::PlayPause);
            break;
        case SDLK_LEFT:
            ask(Kind::Jump, -kJumpFrames);
            break;
        case SDLK_RIGHT:
            ask(Kind::Jump, kJumpFrames);
            break;
        case SDLK_COMMA:
            ask(Kind::Step, -1);
            break;
        case SDLK_PERIOD:
            ask(Kind::Step, 1);
            break;
        case SDLK_LEFTBRACKET:
            if (once) ask(Kind::Slower);
            break;
        case SDLK_RIGHTBRACKET:
            if (once) ask(Kind::Faster);
            break;
        default:
            break;
    }
}

void WatchingInput::pad(const SDL_Event& e) {
    using Kind = ViewerRequest::Kind;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            ask(Kind::PlayPause);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            ask(Kind::Jump, -kJumpFrames);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            ask(Kind::Jump, kJumpFrames);
            break;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            ask(Kind::Step, -1);
            break;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            ask(Kind::Step, 1);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            ask(Kind::Slower);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            ask(Kind::Faster);
            break;
        default:
            break;
    }
}

WindowRequest WatchingInput::translate(const SDL_Event& e, const PointerMap& map,
                                       std::vector<engine::InputEvent>& out) {
    auto simple = [&out](engine::InputEvent::Type type, int key) {
        engine::InputEvent ev;
        ev.type = type;
        ev.key = key;
        out.push_back(ev);
    };
    switch (e.type) {
        case SDL_QUIT:
            simple(engine::InputEvent::Type::Quit, 0);
            break;
        case SDL_KEYDOWN: {
            pressed_ = true;
            const bool enter = e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER;
            if (e.key.repeat == 0 &&
                (e.key.keysym.sym == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0))) {
                return WindowRequest::ToggleFullscreen;
            }
            key(e);
            break;
        }
        // The way out on the release, so that nothing of the press is left for the run after.
        case SDL_KEYUP: {
            const SDL_Keycode k = e.key.keysym.sym;
            if (pressed_ && (k == SDLK_ESCAPE || k == SDLK_BACKSPACE || k == SDLK_AC_BACK)) {
                simple(engine::InputEvent::Type::KeyUp, SDLK_AC_BACK);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            pressed_ = true;
            pad(e);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (pressed_ && (e.cbutton.button == SDL_CONTROLLER_BUTTON_B ||
                             e.cbutton.button == SDL_CONTROLLER_BUTTON_BACK)) {
                simple(engine::InputEvent::Type::KeyUp, SDLK_AC_BACK);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            pressed_ = true;
            press(mouseAt(static_cast<float>(e.button.x), static_cast<float>(e.button.y), map),
                  map.visible);
            break;
        case SDL_MOUSEMOTION:
            if (!dragging_ || e.motion.which == SDL_TOUCH_MOUSEID || controls_ == nullptr) break;
            ask(ViewerRequest::Kind::SeekTo,
                trackFrameAt(
                    mouseAt(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y), map).x,
                    map.visible, controls_->bar().frames));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                dragging_ = false;
            }
            break;
        case SDL_FINGERDOWN:
            pressed_ = true;
            press(fingerAt(e.tfinger.x, e.tfinger.y, map), map.visible);
            break;
        case SDL_FINGERMOTION:
            if (!dragging_ || controls_ == nullptr) break;
            ask(ViewerRequest::Kind::SeekTo, trackFrameAt(fingerAt(e.tfinger.x, e.tfinger.y, map).x,
                                                          map.visible, controls_->bar().frames));
            break;
        case SDL_FINGERUP:
            dragging_ = false;
            break;
        default:
            break;
    }
    return WindowRequest::None;
}

}  // namespace platform
