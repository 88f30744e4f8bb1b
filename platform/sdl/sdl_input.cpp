/*
 * Turns one SDL event at a time into engine events appended to the caller's vector, which is never
 * cleared here. Everything enters through translate, which settles mouse, finger and window events
 * itself and hands key presses to keyDown and controller buttons to padButton; those two meet
 * again in menuKey, so a button and its matching key give the same event. The touch that is down,
 * its finger id and the background flag carry over between calls, so one translator must see the
 * events in the order they happened.
 */
#include "platform/sdl/sdl_input.h"

#include <SDL.h>

namespace platform {

// Several SDL events can tell of one switch, and the flag lets only the first through: minimised,
// then focus lost, then restored gives one Background and one Foreground. It is a flag and not a
// count, so a single foreground event ends the background however many events announced it.
void InputTranslator::setBackground(bool background, std::vector<engine::InputEvent>& out) {
    if (background == background_) return;
    background_ = background;
    engine::InputEvent ev;
    ev.type =
        background ? engine::InputEvent::Type::Background : engine::InputEvent::Type::Foreground;
    out.push_back(ev);
}

// Leaves touch_ alone, so a menu key is one complete event with no release to wait for, and it
// cannot block a later mouse or finger press.
void InputTranslator::menuKey(engine::MenuKey key, const Viewport& v,
                              std::vector<engine::InputEvent>& out) const {
    if (touch_ != Touch::None) return;  // a touch is already down
    float share = 0.5f;                 // of the layout's width: where the key taps
    if (key == engine::MenuKey::Left) share = 0.25f;
    if (key == engine::MenuKey::Right) share = 0.75f;
    engine::InputEvent ev;
    ev.type = engine::InputEvent::Type::MenuKey;
    ev.menuKey = key;
    // Already in design units, so it skips pixelToDesign: with a layout 800 wide, Left gives x =
    // 200, Right 600 and every other key 400.
    ev.position = {v.layoutWidth * share, engine::kDesignHeight / 2.0f};
    ev.touchId = 0;
    out.push_back(ev);
}

WindowRequest InputTranslator::keyDown(const SDL_Event& e, const Viewport& v,
                                       std::vector<engine::InputEvent>& out) {
    // Comes before all else, or holding F11 would keep switching fullscreen on and off.
    if (e.key.repeat != 0) return WindowRequest::None;
    const SDL_Keycode key = e.key.keysym.sym;
    const bool enter = key == SDLK_RETURN || key == SDLK_KP_ENTER;
    // Must stay ahead of the menu keys: Enter is also Press, so Alt+Enter would otherwise reach
    // the game as a tap.
    if (key == SDLK_F11 || (enter && (e.key.keysym.mod & KMOD_ALT) != 0)) {
        return WindowRequest::ToggleFullscreen;
    }
    // These two bypass menuKey, so they work even while a touch is down.
    if (key == SDLK_m || key == SDLK_s) {
        engine::InputEvent ev;
        ev.type = key == SDLK_m ? engine::InputEvent::Type::ToggleMute
                                : engine::InputEvent::Type::ToggleSymbols;
        out.push_back(ev);
        return WindowRequest::None;
    }
    using engine::MenuKey;
    if (enter || key == SDLK_SPACE) {
        menuKey(MenuKey::Press, v, out);
    } else if (key == SDLK_TAB) {
        menuKey((e.key.keysym.mod & KMOD_SHIFT) != 0 ? MenuKey::Previous : MenuKey::Next, v, out);
    } else if (key == SDLK_LEFT) {
        menuKey(MenuKey::Left, v, out);
    } else if (key == SDLK_RIGHT) {
        menuKey(MenuKey::Right, v, out);
    } else if (key == SDLK_UP) {
        menuKey(MenuKey::Up, v, out);
    } else if (key == SDLK_DOWN) {
        menuKey(MenuKey::Down, v, out);
    }
    return WindowRequest::None;
}

// Receives both the press and the release of a button; each case acts on just one of them, so a
// full click gives at most one event.
void InputTranslator::padButton(const SDL_Event& e, const Viewport& v,
                                std::vector<engine::InputEvent>& out) const {
    using engine::MenuKey;
    const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
    switch (e.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            if (down) menuKey(MenuKey::Press, v, out);
            break;
        case SDL_CONTROLLER_BUTTON_B:
        case SDL_CONTROLLER_BUTTON_BACK:
            if (!down) {
                engine::InputEvent ev;
                ev.type = engine::InputEvent::Type::KeyUp;
                ev.key = SDLK_AC_BACK;
                out.push_back(ev);
            }
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            if (down) menuKey(MenuKey::Left, v, out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            if (down) menuKey(MenuKey::Right, v, out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            if (down) menuKey(MenuKey::Up, v, out);
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            if (down) menuKey(MenuKey::Down, v, out);
            break;
        default:
            break;
    }
}

WindowRequest InputTranslator::translate(const SDL_Event& e, const Viewport& v,
                                         engine::Size windowPoints,
                                         std::vector<engine::InputEvent>& out) {
    using Type = engine::InputEvent::Type;
    // Expects drawable pixels, so each caller converts its own units first.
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
            // A press needs no touch down, a release needs the mouse's own. If a finger is down, a
            // click is dropped whole: its press here, and its release too, as touch_ is still
            // Finger.
            if (down ? touch_ != Touch::None : touch_ != Touch::Mouse) break;
            touch_ = down ? Touch::Mouse : Touch::None;
            // Window points to drawable pixels, taking the middle of the point pressed.
            const float sx = windowPoints.width > 0 ? v.pixels.width / windowPoints.width : 1.0f;
            const float sy = windowPoints.height > 0 ? v.pixels.height / windowPoints.height : 1.0f;
            // With 1600 pixels across 800 points the factor is 2, so a click at point 10 lands on
            // pixel 21, midway between 20 and 22. A window size of zero falls back to a factor of
            // 1 instead of dividing by zero.
            touch(down ? Type::TouchDown : Type::TouchUp,
                  (static_cast<float>(e.button.x) + 0.5f) * sx,
                  (static_cast<float>(e.button.y) + 0.5f) * sy);
            break;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP: {
            const bool down = e.type == SDL_FINGERDOWN;
            if (down && touch_ != Touch::None) break;
            // The id must match too, or lifting a second finger, whose press was ignored, would
            // end the first one's touch.
            if (!down && (touch_ != Touch::Finger || e.tfinger.fingerId != fingerId_)) break;
            touch_ = down ? Touch::Finger : Touch::None;
            // On a release this stores the id it already holds; the old value does no harm, since
            // it is compared only while touch_ is Finger.
            fingerId_ = e.tfinger.fingerId;
            touch(down ? Type::TouchDown : Type::TouchUp, e.tfinger.x * v.pixels.width,
                  e.tfinger.y * v.pixels.height);
            break;
        }
        case SDL_KEYDOWN:
            return keyDown(e, v, out);
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            padButton(e, v, out);
            break;
        case SDL_KEYUP:
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK:
                    // Three keys share one code, so the game has a single back key to handle.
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
