// The play scene's contact rule: hits and misses for every colour and partner, the lock, the
// two-step colour change, the new-colour table and the loss that follows a miss.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics_body.h"
#include "game/universal.h"
#include "tests/game/game_env.h"

using A = GameSceneTestAccess;
using game_test::Game;

namespace {

// A play scene on top of the title, not yet stepped: contacts are fed to its handler by hand.
struct Play : ::testing::Test {
    Game game;
    GameScene* scene = nullptr;

    void SetUp() override {
        ASSERT_TRUE(game.launched);
        scene = game.startGame();
        ASSERT_NE(scene, nullptr);
        game.clearEvents();
    }
    engine::PhysicsBody* partner(int tag) {
        return tag == 0 ? A::floorBody(*scene) : A::sideBody(*scene, tag);
    }
    bool contact(engine::PhysicsBody* a, engine::PhysicsBody* b) {
        engine::PhysicsContact c(a, b);
        return scene->onContactBegin(c);
    }
    // The ball against the body of the node tagged `tag`, with the ball as A or as B.
    bool ballMeets(int tag, bool ballIsA) {
        return ballIsA ? contact(A::ballBody(*scene), partner(tag))
                       : contact(partner(tag), A::ballBody(*scene));
    }
    engine::Sprite* ball() { return A::ball(*scene); }
};

TEST_F(Play, EveryColourHitsOnlyItsOwnSideAndMissesEverythingElse) {
    for (int ballTag = 8; ballTag <= 14; ++ballTag) {
        for (int other = 0; other <= 7; ++other) {
            for (bool ballIsA : {true, false}) {
                SCOPED_TRACE("ball " + std::to_string(ballTag) + " meets " + std::to_string(other) +
                             (ballIsA ? " as A" : " as B"));
                // A fresh scene per case: a miss is never cleared.
                Game g;
                GameScene* s = g.startGame();
                A::ball(*s)->setTag(ballTag);
                A::ball(*s)->setTexture(colours::ballTexture(ballTag));
                engine::PhysicsBody* p = other == 0 ? A::floorBody(*s) : A::sideBody(*s, other);
                engine::PhysicsContact c = ballIsA ? engine::PhysicsContact(A::ballBody(*s), p)
                                                   : engine::PhysicsContact(p, A::ballBody(*s));
                g.clearEvents();
                EXPECT_TRUE(s->onContactBegin(c));

                const bool hit = other == ballTag - 7;
                EXPECT_EQ(g.universal().SCORE, hit ? 1 : 0);
                EXPECT_EQ(A::contactLocked(*s), hit);
                EXPECT_EQ(A::wrongSideHit(*s), !hit);
                EXPECT_EQ(A::ball(*s)->texture() != colours::ballTexture(ballTag), hit);
                EXPECT_EQ(A::ballBody(*s)->velocity().y > 9000.0f, hit);
                EXPECT_EQ(g.names("sound").size(), hit ? 1u : 0u);
                EXPECT_EQ(A::ball(*s)->tag(), ballTag) << "the tag waits for the colour timer";
            }
        }
    }
}

TEST_F(Play, AHitKicksTheBallScoresAndShowsANewColourAtOnce) {
    EXPECT_TRUE(ballMeets(1, /*ballIsA=*/false));
    EXPECT_EQ(game.universal().SCORE, 1);
    EXPECT_TRUE(A::contactLocked(*scene));
    EXPECT_FALSE(A::wrongSideHit(*scene));
    EXPECT_NE(ball()->texture(), "green.png");
    EXPECT_EQ(ball()->tag(), 8);
    // Impulse 9000 on mass 0.9: 10000 units/s upward until the next step caps it.
    EXPECT_NEAR(A::ballBody(*scene)->velocity().y, 10000.0f, 1.0f);
    EXPECT_NEAR(A::ballBody(*scene)->velocity().x, 0.0f, 1e-3f);
    EXPECT_EQ(game.names("sound"), std::vector<std::string>{"point1.mp3"});
}

TEST_F(Play, ALockedHitChangesNothingButAMissCountsRegardless) {
    A::contactLocked(*scene) = true;
    EXPECT_TRUE(ballMeets(1, true));
    EXPECT_TRUE(ballMeets(1, false));
    EXPECT_EQ(game.universal().SCORE, 0);
    EXPECT_EQ(ball()->texture(), "green.png");
    EXPECT_NEAR(A::ballBody(*scene)->velocity().y, 0.0f, 1e-3f);
    EXPECT_TRUE(game.names("sound").empty());
    EXPECT_FALSE(A::wrongSideHit(*scene));

    EXPECT_TRUE(ballMeets(2, true));
    EXPECT_TRUE(A::wrongSideHit(*scene));
    EXPECT_EQ(ball()->texture(), "green.png");
}

TEST_F(Play, ContactsWithoutTheBallChangeNothing) {
    EXPECT_TRUE(contact(partner(1), partner(2)));
    EXPECT_TRUE(contact(partner(7), partner(1)));
    EXPECT_TRUE(contact(partner(3), partner(0)));
    EXPECT_TRUE(contact(partner(0), partner(5)));
    EXPECT_FALSE(A::wrongSideHit(*scene));
    EXPECT_FALSE(A::contactLocked(*scene));
    EXPECT_EQ(game.universal().SCORE, 0);
    EXPECT_TRUE(game.events.empty());
}

TEST_F(Play, LandingAcrossAJointScoresAndLosesWhateverTheOrder) {
    for (bool ownSideFirst : {true, false}) {
        SCOPED_TRACE(ownSideFirst ? "own side first" : "neighbour first");
        Game g;
        GameScene* s = g.startGame();
        engine::PhysicsContact own(A::sideBody(*s, 1), A::ballBody(*s));
        engine::PhysicsContact neighbour(A::ballBody(*s), A::sideBody(*s, 2));
        if (ownSideFirst) {
            s->onContactBegin(own);
            s->onContactBegin(neighbour);
        } else {
            s->onContactBegin(neighbour);
            s->onContactBegin(own);
        }
        EXPECT_EQ(g.universal().SCORE, 1);
        EXPECT_TRUE(A::wrongSideHit(*s));
        g.ticks(1);
        EXPECT_TRUE(g.universal().GAME_OVER);
        EXPECT_EQ(g.director().stackNames().back(), "GameOver");
    }
}

// The ball is held still at the centre so no real contact interferes with the timing.
TEST_F(Play, TheTagFollowsTheTextureFifteenFramesLaterAndReopensTheRule) {
    A::ballBody(*scene)->setGravityEnable(false);
    ballMeets(1, true);
    A::ballBody(*scene)->setVelocity({0.0f, 0.0f});
    const std::string shown = ball()->texture();
    int expectedTag = 0;
    for (int tag = 9; tag <= 14; ++tag) {
        if (shown == colours::ballTexture(tag)) expectedTag = tag;
    }
    ASSERT_NE(expectedTag, 0) << shown;

    game.ticks(14);
    EXPECT_EQ(ball()->tag(), 8);
    EXPECT_TRUE(A::contactLocked(*scene));
    // Inside the window: the newly shown colour's side is a miss target and the old one is
    // locked, so try only the old one here.
    ballMeets(1, true);
    EXPECT_EQ(game.universal().SCORE, 1);

    game.ticks(1);
    EXPECT_EQ(ball()->tag(), expectedTag);
    EXPECT_FALSE(A::contactLocked(*scene));
    EXPECT_FALSE(A::wrongSideHit(*scene));

    ballMeets(expectedTag - 7, false);
    EXPECT_EQ(game.universal().SCORE, 2);
    EXPECT_EQ(game.names("sound"), (std::vector<std::string>{"point1.mp3", "point2.mp3"}));
}

TEST_F(Play, InsideTheWindowTheNewlyShownColoursSideIsAMiss) {
    A::ballBody(*scene)->setGravityEnable(false);
    ballMeets(1, true);
    A::ballBody(*scene)->setVelocity({0.0f, 0.0f});
    int shownTag = 0;
    for (int tag = 9; tag <= 14; ++tag) {
        if (ball()->texture() == colours::ballTexture(tag)) shownTag = tag;
    }
    ASSERT_NE(shownTag, 0);
    game.ticks(5);
    ballMeets(shownTag - 7, true);
    EXPECT_TRUE(A::wrongSideHit(*scene));
}

TEST_F(Play, ALossInsideTheColourWindowRecordsTheOldColour) {
    A::ballBody(*scene)->setGravityEnable(false);
    ballMeets(1, true);  // green -> another colour, tag still 8
    A::ballBody(*scene)->setVelocity({0.0f, 0.0f});
    game.ticks(3);
    ballMeets(0, true);  // the floor: a miss
    game.ticks(1);
    EXPECT_TRUE(game.universal().GAME_OVER);
    EXPECT_EQ(game.universal().BALL_TAG, 8);
}

// The table of new colours: rows are the current tag 8..14, columns the draw r = 0..5.
TEST(NewColour, FollowsTheTableForEveryColourAndDraw) {
    const int table[7][6] = {
        {9, 10, 11, 12, 13, 14},  // green
        {8, 10, 11, 12, 13, 14},  // red
        {9, 8, 11, 12, 13, 14},   // orange
        {9, 10, 8, 12, 13, 14},   // gray
        {9, 10, 11, 8, 13, 14},   // blue
        {9, 10, 11, 12, 8, 14},   // yellow
        {9, 10, 11, 12, 13, 8},   // purple
    };
    for (int current = 8; current <= 14; ++current) {
        for (int r = 0; r <= 5; ++r) {
            EXPECT_EQ(GameScene::nextBallTag(current, r), table[current - 8][r])
                << "current " << current << ", r " << r;
            EXPECT_NE(GameScene::nextBallTag(current, r), current);
        }
    }
}

}  // namespace
