// The attract-mode demonstration on the title scene: colours, the guard, one bounce per contact
// and the shadow's scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/physics/physics_body.h"
#include "game/universal.h"
#include "tests/game/game_env.h"

using D = DemoHostTestAccess;
using game_test::Game;

namespace {

// Checks the title scene's demonstration ball in a headless game, partly by handing contacts
// straight to its handler and partly by letting the physics run. The fixture launches a new game
// for each test, so a test starts with the ball blue and tagged 0, and finds the floor body among
// the scene's children. Private state is read and set through D, while game.ticks moves the timers
// and the physics on.
struct Demo : ::testing::Test {
    Game game;
    IntroScene* intro = nullptr;
    engine::PhysicsBody* floor = nullptr;

    void SetUp() override {
        ASSERT_TRUE(game.launched);
        intro = game.intro();
        ASSERT_NE(intro, nullptr);
        for (const auto& child : intro->children()) {
            if (child->physicsBody() && child->tag() == 3) floor = child->physicsBody();
        }
        ASSERT_NE(floor, nullptr);
    }
    bool contact(bool ballIsA) {
        // The handler gets the ball as either body of the pair, since the order in a contact is
        // not fixed.
        engine::PhysicsContact c = ballIsA ? engine::PhysicsContact(D::ballBody(*intro), floor)
                                           : engine::PhysicsContact(floor, D::ballBody(*intro));
        return D::contact(*intro, c);
    }
};

TEST(DemoColour, FollowsTheTableForEveryColourAndDraw) {
    // Rows are the current colour, columns the draw. Draw r gives r + 1, or 0 where that would
    // repeat the current colour: green (2) with draw 1 gives 0, with draw 2 gives 3.
    const int table[7][6] = {
        {1, 2, 3, 4, 5, 6},  // blue
        {0, 2, 3, 4, 5, 6},  // gray
        {1, 0, 3, 4, 5, 6},  // green
        {1, 2, 0, 4, 5, 6},  // orange
        {1, 2, 3, 0, 5, 6},  // purple
        {1, 2, 3, 4, 0, 6},  // red
        {1, 2, 3, 4, 5, 0},  // yellow
    };
    for (int c = 0; c < 7; ++c) {
        for (int r = 0; r <= 5; ++r) {
            EXPECT_EQ(DemoHost::nextDemoColour(c, r), table[c][r]) << "c " << c << ", r " << r;
        }
    }
    const char* textures[7] = {"blue.png",   "gray.png", "green.png", "orange.png",
                               "purple.png", "red.png",  "yellow.png"};
    for (int c = 0; c < 7; ++c) EXPECT_STREQ(DemoHost::demoTexture(c), textures[c]);
}

TEST_F(Demo, EachContactIsOneBounceWithTheTagFifteenFramesLater) {
    // The second pass goes on from the colour and tag the first one left, and needs the guard
    // released at its end.
    for (bool ballIsA : {true, false}) {
        SCOPED_TRACE(ballIsA ? "ball as A" : "ball as B");
        engine::Sprite* ball = D::ball(*intro);
        const int before = ball->tag();
        D::ballBody(*intro)->setGravityEnable(false);
        // With no gravity and no speed beforehand, the speed measured below comes from the contact
        // alone.
        D::ballBody(*intro)->setVelocity({0.0f, 0.0f});
        EXPECT_TRUE(contact(ballIsA));
        EXPECT_TRUE(D::locked(*intro));
        EXPECT_NEAR(D::ballBody(*intro)->velocity().y, 10000.0f, 1.0f);
        int shown = -1;
        // The texture tells which colour was drawn, so the test holds for any seed.
        for (int c = 0; c < 7; ++c) {
            if (ball->texture() == DemoHost::demoTexture(c)) shown = c;
        }
        ASSERT_NE(shown, -1);
        EXPECT_NE(shown, before);
        EXPECT_EQ(ball->tag(), before);

        // Hold the ball still while the timer runs out.
        D::ballBody(*intro)->setVelocity({0.0f, 0.0f});
        // Fourteen frames must leave the old tag and the guard in place; the fifteenth changes
        // both.
        game.ticks(14);
        EXPECT_EQ(ball->tag(), before);
        EXPECT_TRUE(D::locked(*intro));
        game.ticks(1);
        EXPECT_EQ(ball->tag(), shown);
        EXPECT_FALSE(D::locked(*intro));
    }
}

TEST_F(Demo, AContactWhileGuardedChangesNothing) {
    D::locked(*intro) = true;
    D::ballBody(*intro)->setVelocity({0.0f, -300.0f});
    engine::Sprite* ball = D::ball(*intro);
    EXPECT_TRUE(contact(true));
    EXPECT_TRUE(contact(false));
    EXPECT_EQ(ball->texture(), "blue.png");
    EXPECT_EQ(ball->tag(), 0);
    EXPECT_NEAR(D::ballBody(*intro)->velocity().y, -300.0f, 1e-3f);
    // No pending timer may remain for any colour, or the tag would still change later.
    for (int c = 0; c < 7; ++c) EXPECT_FALSE(intro->isScheduled("setTag" + std::to_string(c)));
}

TEST_F(Demo, TheShadowShrinksAsTheBallRises) {
    struct Case {
        float height;
        float scale;
    };
    // The scale is 0.784 - 0.0032 * height: at 25 that is 0.784 - 0.08 = 0.704, and at 245 it
    // reaches 0.
    const Case cases[] = {{0.0f, 0.784f}, {25.0f, 0.704f}, {222.3f, 0.07264f}, {245.0f, 0.0f}};
    engine::Sprite* shadow = D::shadow(*intro);
    for (const Case& c : cases) {
        D::ball(*intro)->setPositionY(shadow->position().y + c.height);
        D::step(*intro);
        EXPECT_NEAR(shadow->scaleX(), c.scale, 1e-4f) << "height " << c.height;
        EXPECT_EQ(shadow->scaleX(), shadow->scaleY());
    }
}

TEST_F(Demo, TheBallBouncesOnTheFloorAndChangesColourByItself) {
    engine::Sprite* ball = D::ball(*intro);
    const float start = ball->position().y;
    // The ball falls about 222 units and comes back up: within two seconds it has bounced.
    bool bounced = false;
    float lowest = start;
    for (int f = 0; f < 120 && !bounced; ++f) {
        game.ticks(1);
        lowest = std::min(lowest, ball->position().y);
        // The texture changes at the contact itself, whereas the tag lags behind.
        bounced = ball->texture() != "blue.png";
    }
    EXPECT_TRUE(bounced);
    EXPECT_LT(lowest, 300.0f);
    game.ticks(20);
    EXPECT_GT(ball->position().y, lowest + 50.0f) << "the bounce carries the ball up";
}

}  // namespace
