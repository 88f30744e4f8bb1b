// SDL events -> engine input: positions through the same mapping as drawing (HiDPI included),
// one touch at a time, and lifecycle events once per transition.
#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/sdl_input.h"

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

TEST_F(InputTest, KeysAndQuit) {
    SDL_Event back = plain(SDL_KEYUP);
    back.key.keysym.sym = SDLK_AC_BACK;
    SDL_Event escape = plain(SDL_KEYUP);
    escape.key.keysym.sym = SDLK_ESCAPE;
    SDL_Event pressed = plain(SDL_KEYDOWN);  // only releases count
    pressed.key.keysym.sym = SDLK_a;
    auto out = feed({back, pressed, escape, plain(SDL_QUIT)});
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].type, Type::KeyUp);
    EXPECT_EQ(out[0].key, SDLK_AC_BACK);
    EXPECT_EQ(out[1].key, SDLK_ESCAPE);
    EXPECT_EQ(out[2].type, Type::Quit);
}

}  // namespace
