// SDL events -> engine input: positions through the same mapping as drawing (HiDPI included),
// one touch at a time, lifecycle events once per transition, the desktop key map, game
// controllers plugged in and out of a running window, and while a window watches a replay, the
// viewer's keys, pad buttons and bar.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/sdl/sdl_input.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/watching_input.h"
#include "platform/viewer_controls.h"

namespace {

using Type = engine::InputEvent::Type;

SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event window(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// A HiDPI window: 375 x 667 points, 750 x 1334 drawable pixels, the layout chosen for it.
class InputTest : public testing::Test {
protected:
    std::vector<engine::InputEvent> feed(const std::vector<SDL_Event>& events) {
        std::vector<engine::InputEvent> out;
        for (const SDL_Event& e : events) input.translate(e, view, points, out);
        return out;
    }

    platform::InputTranslator input;
    platform::Viewport view = platform::makeViewport({750, 1334});
    engine::Size points{375, 667};
};

TEST_F(InputTest, MouseAndFingerPositionsAreDesignUnits) {
    auto out = feed({mouse(SDL_MOUSEBUTTONDOWN, 0, 0), mouse(SDL_MOUSEBUTTONUP, 187, 333),
                     finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), finger(SDL_FINGERUP, 7, 1.0f, 1.0f)});
    ASSERT_EQ(out.size(), 4u);
    const struct {
        Type type;
        float x, y;
    } want[] = {
        {Type::TouchDown, 1, 1333},  // the middle of the top-left point is pixel (1, 1)
        {Type::TouchUp, 375, 667},
        {Type::TouchDown, 375, 1000.5f},
        {Type::TouchUp, 750, 0},
    };
    for (std::size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].type, want[i].type) << i;
        EXPECT_FLOAT_EQ(out[i].position.x, want[i].x) << i;
        EXPECT_FLOAT_EQ(out[i].position.y, want[i].y) << i;
        EXPECT_EQ(out[i].touchId, 0) << i;
    }
}

TEST_F(InputTest, ResizedWindowMapsThroughTheStartLayout) {
    view = platform::makeViewport({1000, 1334}, 750);  // 125 units of white bar each side
    points = {1000, 1334};
    auto out = feed({mouse(SDL_MOUSEBUTTONDOWN, 124, 0)});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].position.x, -0.5f);  // left of the layout, in the bar
}

TEST_F(InputTest, OneTouchAtATime) {
    auto out = feed({
        mouse(SDL_MOUSEBUTTONDOWN, 10, 10),
        finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f),  // ignored: the mouse is down
        finger(SDL_FINGERUP, 1, 0.5f, 0.5f),    // ignored: not the touch that is down
        mouse(SDL_MOUSEBUTTONUP, 20, 20),       // ends the mouse touch
        mouse(SDL_MOUSEBUTTONUP, 20, 20),       // nothing is down
        finger(SDL_FINGERDOWN, 2, 0.1f, 0.1f),
        finger(SDL_FINGERDOWN, 3, 0.9f, 0.9f),  // a second finger
        mouse(SDL_MOUSEBUTTONDOWN, 30, 30),     // the mouse while a finger is down
        finger(SDL_FINGERUP, 3, 0.9f, 0.9f),    // the second finger's release
        finger(SDL_FINGERUP, 2, 0.2f, 0.2f),    // ends the first finger's touch
    });
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].type, Type::TouchDown);
    EXPECT_EQ(out[1].type, Type::TouchUp);
    EXPECT_FLOAT_EQ(out[1].position.x, 41);
    EXPECT_EQ(out[2].type, Type::TouchDown);
    EXPECT_FLOAT_EQ(out[2].position.x, 75);
    EXPECT_EQ(out[3].type, Type::TouchUp);
    EXPECT_FLOAT_EQ(out[3].position.x, 150);
}

TEST_F(InputTest, MouseEventsMadeFromFingersAndOtherButtonsAreIgnored) {
    auto out = feed({
        mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
        mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT),
        mouse(SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT),
    });
    EXPECT_TRUE(out.empty());
    // The right button's press did not leave a touch down.
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 10, 10)}).size(), 1u);
}

TEST_F(InputTest, LifecycleTransitionsAreEmittedOnce) {
    auto out = feed({
        window(SDL_WINDOWEVENT_SHOWN),  // already in the foreground
        window(SDL_WINDOWEVENT_MINIMIZED),
        window(SDL_WINDOWEVENT_HIDDEN),
        plain(SDL_APP_WILLENTERBACKGROUND),
        window(SDL_WINDOWEVENT_RESTORED),
        window(SDL_WINDOWEVENT_SHOWN),
        plain(SDL_APP_DIDENTERFOREGROUND),
        plain(SDL_APP_WILLENTERBACKGROUND),
        plain(SDL_APP_DIDENTERFOREGROUND),
    });
    std::vector<Type> types;
    for (const auto& e : out) types.push_back(e.type);
    EXPECT_EQ(types, (std::vector<Type>{Type::Background, Type::Foreground, Type::Background,
                                        Type::Foreground}));
}

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat;
    return e;
}

std::string menuKeyName(engine::MenuKey k) {
    switch (k) {
        case engine::MenuKey::Press:
            return "press";
        case engine::MenuKey::Next:
            return "next";
        case engine::MenuKey::Previous:
            return "previous";
        case engine::MenuKey::Up:
            return "up";
        case engine::MenuKey::Down:
            return "down";
        case engine::MenuKey::Left:
            return "left";
        case engine::MenuKey::Right:
            return "right";
    }
    return "?";
}

// One line per event: "down X Y", "up X Y", "key K", "mute", "background", ..., a menu key by
// its name with the point it taps ("press 375 667"), "fullscreen" for a window request.
std::string describe(const std::vector<engine::InputEvent>& events, platform::WindowRequest r) {
    std::string s;
    for (const auto& e : events) {
        if (!s.empty()) s += ", ";
        switch (e.type) {
            case Type::TouchDown:
            case Type::TouchUp:
                s += (e.type == Type::TouchDown ? "down " : "up ") +
                     std::to_string(static_cast<int>(e.position.x)) + " " +
                     std::to_string(static_cast<int>(e.position.y));
                break;
            case Type::KeyUp:
                s += "key " + std::to_string(e.key);
                break;
            case Type::ToggleMute:
                s += "mute";
                break;
            case Type::Background:
                s += "background";
                break;
            case Type::Foreground:
                s += "foreground";
                break;
            case Type::Quit:
                s += "quit";
                break;
            case Type::ToggleSymbols:
                s += "symbols";
                break;
            case Type::MenuKey:
                s += menuKeyName(e.menuKey) + " " + std::to_string(static_cast<int>(e.position.x)) +
                     " " + std::to_string(static_cast<int>(e.position.y));
                break;
        }
    }
    if (r == platform::WindowRequest::ToggleFullscreen)
        s += s.empty() ? "fullscreen" : ", fullscreen";
    return s;
}

TEST_F(InputTest, DesktopKeyMap) {
    const std::string back = "key " + std::to_string(SDLK_AC_BACK);
    // The layout is 750 units wide: taps at 375, 187.5 and 562.5, mid height 667.
    const struct {
        const char* name;
        SDL_Event event;
        std::string means;
    } cases[] = {
        {"Escape released", key(SDL_KEYUP, SDLK_ESCAPE), back},
        {"Backspace released", key(SDL_KEYUP, SDLK_BACKSPACE), back},
        {"Back released", key(SDL_KEYUP, SDLK_AC_BACK), back},
        {"Escape pressed", key(SDL_KEYDOWN, SDLK_ESCAPE), ""},
        {"Space pressed", key(SDL_KEYDOWN, SDLK_SPACE), "press 375 667"},
        {"Enter pressed", key(SDL_KEYDOWN, SDLK_RETURN), "press 375 667"},
        {"keypad Enter pressed", key(SDL_KEYDOWN, SDLK_KP_ENTER), "press 375 667"},
        {"Left pressed", key(SDL_KEYDOWN, SDLK_LEFT), "left 187 667"},
        {"Right pressed", key(SDL_KEYDOWN, SDLK_RIGHT), "right 562 667"},
        {"Tab pressed", key(SDL_KEYDOWN, SDLK_TAB), "next 375 667"},
        {"Shift+Tab pressed", key(SDL_KEYDOWN, SDLK_TAB, KMOD_RSHIFT), "previous 375 667"},
        {"Up pressed", key(SDL_KEYDOWN, SDLK_UP), "up 375 667"},
        {"Down pressed", key(SDL_KEYDOWN, SDLK_DOWN), "down 375 667"},
        {"Tab released", key(SDL_KEYUP, SDLK_TAB), ""},
        {"Down held (repeat)", key(SDL_KEYDOWN, SDLK_DOWN, KMOD_NONE, 1), ""},
        {"Space released", key(SDL_KEYUP, SDLK_SPACE), ""},
        {"Space held (repeat)", key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1), ""},
        {"M pressed", key(SDL_KEYDOWN, SDLK_m), "mute"},
        {"M released", key(SDL_KEYUP, SDLK_m), ""},
        {"S pressed", key(SDL_KEYDOWN, SDLK_s), "symbols"},
        {"S released", key(SDL_KEYUP, SDLK_s), ""},
        {"S held (repeat)", key(SDL_KEYDOWN, SDLK_s, KMOD_NONE, 1), ""},
        {"F11 pressed", key(SDL_KEYDOWN, SDLK_F11), "fullscreen"},
        {"Alt+Enter pressed", key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), "fullscreen"},
        {"Alt+Enter released", key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT), ""},
        {"A pressed", key(SDL_KEYDOWN, SDLK_a), ""},
        {"A released", key(SDL_KEYUP, SDLK_a), ""},
        {"Q released", key(SDL_KEYUP, SDLK_q), ""},
        {"window closed", plain(SDL_QUIT), "quit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::InputTranslator fresh;
        std::vector<engine::InputEvent> out;
        const platform::WindowRequest r = fresh.translate(c.event, view, points, out);
        EXPECT_EQ(describe(out, r), c.means);
    }
}

TEST_F(InputTest, KeyTapsKeepToOneTouchAtATimeAndFollowTheStartLayout) {
    // While the mouse is down a key tap is not a second touch.
    auto out = feed({mouse(SDL_MOUSEBUTTONDOWN, 10, 10), key(SDL_KEYDOWN, SDLK_SPACE),
                     mouse(SDL_MOUSEBUTTONUP, 10, 10), key(SDL_KEYDOWN, SDLK_LEFT)});
    EXPECT_EQ(describe(out, platform::WindowRequest::None),
              "down 21 1313, up 21 1313, left 187 667");
    // A window resized wider keeps the layout it started with: the halves are the layout's.
    const platform::Viewport wide = platform::makeViewport({1500, 1334}, 750.0f);
    std::vector<engine::InputEvent> taps;
    input.translate(key(SDL_KEYDOWN, SDLK_RIGHT), wide, {1500, 1334}, taps);
    EXPECT_EQ(describe(taps, platform::WindowRequest::None), "right 562 667");
}

TEST_F(InputTest, FocusIsTheBackgroundAndTheForeground) {
    auto out = feed({
        window(SDL_WINDOWEVENT_FOCUS_GAINED),  // already in the foreground
        window(SDL_WINDOWEVENT_FOCUS_LOST),
        window(SDL_WINDOWEVENT_MINIMIZED),  // already away
        window(SDL_WINDOWEVENT_RESTORED),
        window(SDL_WINDOWEVENT_FOCUS_GAINED),
        window(SDL_WINDOWEVENT_FOCUS_LOST),
        window(SDL_WINDOWEVENT_FOCUS_GAINED),
    });
    EXPECT_EQ(describe(out, platform::WindowRequest::None),
              "background, foreground, background, foreground");
}

// While a window watches a replay: what each event asks of the viewer, one word a request.
class WatchingTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ViewerBar bar;
        bar.frames = 3000;
        controls_.show(bar);
        // A frame of the design's own size, the pointer in its pixels.
        map_.pixels = {750.0f, 1334.0f};
        map_.visible = {750.0f, 1334.0f};
    }
    // Feeds `events`; the requests they made and the engine events (back key, Quit) they gave.
    std::string feed(const std::vector<SDL_Event>& events) {
        std::string said;
        for (const SDL_Event& e : events) {
            if (input_.translate(e, map_, out_) == platform::WindowRequest::ToggleFullscreen) {
                said += "fullscreen ";
            }
        }
        using Kind = platform::ViewerRequest::Kind;
        for (const platform::ViewerRequest& r : controls_.take()) {
            switch (r.kind) {
                case Kind::PlayPause:
                    said += "play ";
                    break;
                case Kind::Jump:
                    said += "jump " + std::to_string(r.frames) + " ";
                    break;
                case Kind::Step:
                    said += "step " + std::to_string(r.frames) + " ";
                    break;
                case Kind::SeekTo:
                    said += "seek " + std::to_string(r.frames) + " ";
                    break;
                case Kind::Slower:
                    said += "slower ";
                    break;
                case Kind::Faster:
                    said += "faster ";
                    break;
            }
        }
        for (const engine::InputEvent& ev : out_) {
            said += ev.type == Type::Quit ? "quit " : ev.key == SDLK_AC_BACK ? "back " : "other ";
        }
        out_.clear();
        return said.empty() ? "" : said.substr(0, said.size() - 1);
    }
    // The last frame of a "seek N" in `said`.
    static long seekOf(const std::string& said) {
        const std::size_t at = said.rfind("seek ");
        return at == std::string::npos ? -1 : std::stol(said.substr(at + 5));
    }

    platform::ViewerControls controls_;
    platform::PointerMap map_;
    platform::WatchingInput input_{&controls_};
    std::vector<engine::InputEvent> out_;
};

TEST_F(WatchingTest, KeysAndPadButtonsAskTheViewerAndNothingElseReachesTheGame) {
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        const char* said;
    };
    auto pad = [](Uint32 type, Uint8 button) {
        SDL_Event e{};
        e.type = type;
        e.cbutton.button = button;
        return e;
    };
    const std::vector<Case> cases = {
        {"Space", {key(SDL_KEYDOWN, SDLK_SPACE)}, "play"},
        {"Space held", {key(SDL_KEYDOWN, SDLK_SPACE, KMOD_NONE, 1)}, ""},
        {"Left, held",
         {key(SDL_KEYDOWN, SDLK_LEFT), key(SDL_KEYDOWN, SDLK_LEFT, KMOD_NONE, 1)},
         "jump -300 jump -300"},
        {"Right", {key(SDL_KEYDOWN, SDLK_RIGHT)}, "jump 300"},
        {"comma, period",
         {key(SDL_KEYDOWN, SDLK_COMMA), key(SDL_KEYDOWN, SDLK_PERIOD)},
         "step -1 step 1"},
        {"[ and ], held",
         {key(SDL_KEYDOWN, SDLK_LEFTBRACKET), key(SDL_KEYDOWN, SDLK_RIGHTBRACKET),
          key(SDL_KEYDOWN, SDLK_RIGHTBRACKET, KMOD_NONE, 1)},
         "slower faster"},
        {"keys the game knows",
         {key(SDL_KEYDOWN, SDLK_RETURN), key(SDL_KEYDOWN, SDLK_m), key(SDL_KEYDOWN, SDLK_s),
          key(SDL_KEYDOWN, SDLK_TAB), key(SDL_KEYUP, SDLK_x)},
         ""},
        {"F11", {key(SDL_KEYDOWN, SDLK_F11)}, "fullscreen"},
        {"Escape", {key(SDL_KEYDOWN, SDLK_ESCAPE), key(SDL_KEYUP, SDLK_ESCAPE)}, "back"},
        {"Backspace", {key(SDL_KEYUP, SDLK_BACKSPACE)}, "back"},
        {"pad A, d-pad, shoulders",
         {pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_A),
          pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_RIGHT),
          pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_LEFTSHOULDER),
          pad(SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLER_BUTTON_DPAD_UP)},
         "play jump 300 step -1 faster"},
        {"pad B", {pad(SDL_CONTROLLERBUTTONUP, SDL_CONTROLLER_BUTTON_B)}, "back"},
        {"closing", {plain(SDL_QUIT)}, "quit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(feed(c.events), c.said);
    }
}

TEST_F(WatchingTest, TheWayOutIsOnlyTheReleaseOfAPressMadeDuringTheWatch) {
    // The release of the key that chose the game to watch comes once the watch has begun.
    platform::WatchingInput fresh(&controls_);
    fresh.translate(key(SDL_KEYUP, SDLK_ESCAPE), map_, out_);
    EXPECT_TRUE(out_.empty());
    fresh.translate(key(SDL_KEYDOWN, SDLK_ESCAPE), map_, out_);
    fresh.translate(key(SDL_KEYUP, SDLK_ESCAPE), map_, out_);
    ASSERT_EQ(out_.size(), 1u);
    EXPECT_EQ(out_[0].type, Type::KeyUp);
    EXPECT_EQ(out_[0].key, SDLK_AC_BACK);
}

// The bar is the bottom 130 design units: its button on the left, its track from 130 units to
// 210 short of the right (here 540), 85 above the bottom (pixel row 1249 of 1334).
TEST_F(WatchingTest, ThePointerWorksTheBarAndAPressOnTheGamePlaysOrPauses) {
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 50, 1249), mouse(SDL_MOUSEBUTTONUP, 50, 1249)}),
              "play");
    // A drag along the track: from before its start, through its middle, past its end.
    std::string said = feed({mouse(SDL_MOUSEBUTTONDOWN, 115, 1249)});
    EXPECT_EQ(said, "seek 0");
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 335;
    move.motion.y = 1249;
    said = feed({move});
    EXPECT_NEAR(static_cast<double>(seekOf(said)), 1500.0, 8.0) << said;
    move.motion.x = 700;
    move.motion.y = 300;  // off the bar: the drag still follows across
    EXPECT_EQ(feed({move}), "seek 3000");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONUP, 700, 300), move}), "");
    // The game above the bar plays or pauses; the bar's clock does nothing; other buttons and
    // mouse events made from fingers are not presses.
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 375, 400)}), "play");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONUP, 375, 400)}), "");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 660, 1249)}), "");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONUP, 660, 1249)}), "");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 375, 400, SDL_BUTTON_RIGHT),
                    mouse(SDL_MOUSEBUTTONDOWN, 375, 400, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)}),
              "");
    // A finger does as the mouse does.
    said = feed({finger(SDL_FINGERDOWN, 7, 335.0f / 750.0f, 1249.0f / 1334.0f)});
    EXPECT_NEAR(static_cast<double>(seekOf(said)), 1500.0, 8.0) << said;
    EXPECT_EQ(feed({finger(SDL_FINGERUP, 7, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 7, 0.5f, 0.3f)}),
              "play");
}

// A window's pointer in points is scaled to its drawable pixels first (HiDPI).
TEST_F(WatchingTest, WindowPointsAreScaledToPixels) {
    map_.pixels = {1500.0f, 2668.0f};
    map_.windowPoints = {750.0f, 1334.0f};
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 50, 1249)}), "play");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONUP, 50, 1249)}), "");
    EXPECT_EQ(feed({mouse(SDL_MOUSEBUTTONDOWN, 115, 1249)}), "seek 0");
}

}  // namespace

// A pad through SDL's game-controller API, as the window sees it: SDL really started (the dummy
// video driver; its window never has the focus, so pads are heard in the background), a virtual
// pad plugged in, its buttons pressed and let go, pulled out and plugged in again.
class PadTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        std::string error;
        window_ = platform::SdlPlatform::create({"pads", {375, 667}, {}}, error);
        ASSERT_TRUE(window_) << error;
    }
    void TearDown() override {
        if (stick_ != nullptr) SDL_JoystickClose(stick_);
    }

    // Everything the window made of the events since the last poll.
    std::string poll() {
        std::vector<engine::InputEvent> out;
        window_->pollInput(out, {750, 1334});
        return describe(out, platform::WindowRequest::None);
    }
    // Plugs in a pad with every standard button and stick; returns its device index.
    int plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        stick_ = SDL_JoystickOpen(index);  // the test's own handle, to press its buttons
        EXPECT_NE(stick_, nullptr) << SDL_GetError();
        return index;
    }
    void pullOut(int index) {
        SDL_JoystickClose(stick_);
        stick_ = nullptr;
        EXPECT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    }
    // Presses `button` (a virtual pad's buttons are numbered as SDL's controller buttons), then
    // lets it go; what each of the two polls gave.
    std::string pressAndRelease(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick_, button, SDL_PRESSED);
        const std::string down = poll();
        SDL_JoystickSetVirtualButton(stick_, button, SDL_RELEASED);
        return down + " | " + poll();
    }

    std::unique_ptr<platform::SdlPlatform> window_;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(PadTest, ButtonsMeanTheKeysAndPadsComeAndGoWhileRunning) {
    poll();  // the new window's own events
    EXPECT_EQ(window_->gamepads(), 0);
    int index = plugIn();
    EXPECT_EQ(poll(), "");
    EXPECT_EQ(window_->gamepads(), 1);

    const std::string back = "key " + std::to_string(SDLK_AC_BACK);
    const struct {
        SDL_GameControllerButton button;
        std::string means;  // on the press | on the release
    } cases[] = {
        {SDL_CONTROLLER_BUTTON_A, "press 375 667 | "},
        {SDL_CONTROLLER_BUTTON_START, "press 375 667 | "},
        {SDL_CONTROLLER_BUTTON_B, " | " + back},
        {SDL_CONTROLLER_BUTTON_BACK, " | " + back},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "left 187 667 | "},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, "left 187 667 | "},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "right 562 667 | "},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, "right 562 667 | "},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, "up 375 667 | "},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "down 375 667 | "},
        {SDL_CONTROLLER_BUTTON_X, " | "},
        {SDL_CONTROLLER_BUTTON_Y, " | "},
        {SDL_CONTROLLER_BUTTON_GUIDE, " | "},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, " | "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GameControllerGetStringForButton(c.button));
        EXPECT_EQ(pressAndRelease(c.button), c.means);
    }
    // A stick pushed all the way does nothing.
    SDL_JoystickSetVirtualAxis(stick_, SDL_CONTROLLER_AXIS_LEFTX, SDL_JOYSTICK_AXIS_MAX);
    EXPECT_EQ(poll(), "");

    pullOut(index);
    EXPECT_EQ(poll(), "");
    EXPECT_EQ(window_->gamepads(), 0);
    index = plugIn();
    EXPECT_EQ(poll(), "");
    EXPECT_EQ(window_->gamepads(), 1);
    EXPECT_EQ(pressAndRelease(SDL_CONTROLLER_BUTTON_A), "press 375 667 | ");
    pullOut(index);
    poll();
    EXPECT_EQ(window_->gamepads(), 0);
}
