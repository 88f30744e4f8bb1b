#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace platform {

void InputTranslator::setBackground(bool background, std::vector<engine::InputEvent>& out) {
    if (background == background_) return;
    background_ = background;
    engine::InputEvent ev;
    ev.type =
        background ? engine::InputEvent::Type::Background : engine::InputEvent::Type::Foreground;
    out.push_back(ev);
}

WindowRequest InputTranslator::keyDown(const SDL_Event& e, const Viewport& v,
                                       std::vector<engine::InputEvent>& out) {
    if (e.key.repeat != 0) return WindowRequest::None;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    if (key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0)) {
        return WindowRequest::ToggleFullscreen;
    }
    if (key == SDLK_m || key == SDLK_s) {
        engine::InputEvent ev;
        ev.type = key == SDLK_m ? engine::InputEvent::Type::ToggleMute
                                : engine::InputEvent::Type::ToggleSymbols;
        out.push_back(ev);
        return WindowRequest::None;
    }
    float share = 0.0f;  // of the layout's width
    if (enter || key == SDLK_SPACE) {
        share = 0.5f;
    } else if (key == SDLK_LEFT) {
        share = 0.25f;
    } else if (key == SDLK_RIGHT) {
        share = 0.75f;
    } else {
        return WindowRequest::None;
    }
    if (touch_ != Touch::None) return WindowRequest::None;  // a touch is already down
    engine::InputEvent ev;
    ev.position = {v.layoutWidth * share, engine::kDesignHeight / 2.0f};
    ev.touchId = 0;
    ev.type = engine::InputEvent::Type::TouchDown;
    out.push_back(ev);
    ev.type = engine::InputEvent::Type::TouchUp;
    out.push_back(ev);
    return WindowRequest::None;
}

WindowRequest InputTranslator::translate(const SDL_Event& e, const Viewport& v,
                                         engine::Size windowPoints,
                                         std::vector<engine::InputEvent>& out) {
    using Type = engine::InputEvent::Type;
    auto touch = [&](Type type, float px, float py) {
        engine::InputEvent ev;
        ev.type = type;
        ev.position = pixelToDesign(v, {px, py});
        ev.touchId = 0;
        out.push_back(ev);
    };
    auto simple = [&](Type type, int key) {
        engine::InputEvent ev;
        ev.type = type;
        ev.key = key;
        out.push_back(ev);
    };
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            const bool down = e.type == SDL_MOUSEBUTTONDOWN;
            if (down ? touch_ != Touch::None : touch_ != Touch::Mouse) break;
            touch_ = down ? Touch::Mouse : Touch::None;
            // Window points to drawable pixels, taking the middle of the point pressed.
            const float sx = windowPoints.width > 0 ? v.pixels.width / windowPoints.width : 1.0f;
            const float sy = windowPoints.height > 0 ? v.pixels.height / windowPoints.height : 1.0f;
            touch(down ? Type::TouchDown : Type::TouchUp,
                  (static_cast<float>(e.button.x) + 0.5f) * sx,
                  (static_cast<float>(e.button.y) + 0.5f) * sy);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            if (down && touch_ != Touch::None) break;
            if (!down && (touch_ != Touch::Finger || e.tfinger.fingerId != fingerId_)) break;
            touch_ = down ? Touch::Finger : Touch::None;
            fingerId_ = e.tfinger.fingerId;
            touch(down ? Type::TouchDown : Type::TouchUp, e.tfinger.x * v.pixels.width,
                  e.tfinger.y * v.pixels.height);
            break;
        }
        case SDL_KEYDOWN:
            return keyDown(e, v, out);
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK:
                    simple(Type::KeyUp, SDLK_AC_BACK);
                    break;
                default:
                    break;
            }
            break;
        case SDL_QUIT:
            simple(Type::Quit, 0);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            setBackground(true, out);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            setBackground(false, out);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    setBackground(true, out);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    setBackground(false, out);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
    return WindowRequest::None;
}

}  // namespace platform
