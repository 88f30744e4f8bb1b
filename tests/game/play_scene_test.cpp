// Building the play scene, the taps that turn it, scoring, the frame update and the loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene_graph/label.h"
#include "game/universal.h"
#include "tests/game/game_env.h"

using A = GameSceneTestAccess;
using game_test::Game;

namespace {

constexpr float kSide = 360.0f / 7.0f;
const engine::Vec2 kRight{600.0f, 400.0f};
const engine::Vec2 kLeft{100.0f, 400.0f};

// A play scene whose ball is held still at the centre, so that only the taps and the contacts a
// test feeds in happen.
struct Calm : ::testing::Test {
    Game game;
    GameScene* scene = nullptr;

    void start(int mode) {
        game.universal().GAME_STATE = mode;
        scene = game.startGame();
        ASSERT_NE(scene, nullptr);
        A::ballBody(*scene)->setGravityEnable(false);
        game.clearEvents();
    }
    float angle(int side = 1) { return A::segment(*scene, side)->rotation(); }
    void expectAllSidesAt(float degrees) {
        for (int k = 1; k <= 7; ++k) EXPECT_NEAR(angle(k), degrees, 1e-3f) << "side " << k;
    }
    void hit() {
        engine::PhysicsContact c(A::ballBody(*scene),
                                 A::sideBody(*scene, A::ball(*scene)->tag() - 7));
        scene->onContactBegin(c);
        A::ballBody(*scene)->setVelocity({0.0f, 0.0f});
    }
};

TEST_F(Calm, Mode0TapsTurnCounterClockwiseOnEitherHalf) {
    start(0);
    game.tap(kRight);
    game.ticks(6);
    expectAllSidesAt(-kSide);
    game.tap(kLeft);
    game.ticks(6);
    expectAllSidesAt(-2 * kSide);
    EXPECT_TRUE(game.names("log").empty());
}

TEST_F(Calm, Mode0SecondTapDuringATurnEndsBetweenSidePositions) {
    start(0);
    game.tap(kRight);
    // A tap 0.04 s after the first is dispatched in the first frame after it arrives: 3 frames on.
    game.ticks(2);
    game.tap(kRight);
    const float reached = angle();
    EXPECT_LT(reached, 0.0f);
    EXPECT_GT(reached, -kSide);
    game.ticks(6);
    const float end = angle();
    expectAllSidesAt(end);
    const float sides = -end / kSide;
    EXPECT_GT(sides, 1.2f);
    EXPECT_LT(sides, 1.8f);
    game.ticks(6);
    EXPECT_FLOAT_EQ(angle(), end) << "the turns are over";
}

TEST_F(Calm, Mode0TapsAfterTheLossDoNothing) {
    start(0);
    game.universal().GAME_OVER = true;
    game.tap(kRight);
    game.ticks(6);
    expectAllSidesAt(0.0f);
}

TEST_F(Calm, Mode1RightThenLeftReturnsToTheFormerAngle) {
    start(1);
    game.tap(kRight);
    EXPECT_TRUE(game.universal().TOUCH_LOCK);
    game.ticks(4);
    EXPECT_TRUE(game.universal().TOUCH_LOCK) << "the right turn steps in 6 frames, the tap's first";
    game.ticks(1);
    EXPECT_FALSE(game.universal().TOUCH_LOCK);
    expectAllSidesAt(kSide);

    game.tap(kLeft);
    game.ticks(3);
    EXPECT_TRUE(game.universal().TOUCH_LOCK) << "the left turn steps in 5 frames";
    game.ticks(1);
    EXPECT_FALSE(game.universal().TOUCH_LOCK);
    expectAllSidesAt(0.0f);
    EXPECT_EQ(game.names("log"), (std::vector<std::string>{"touch right", "touch left"}));
}

// A second tap `gap` frames (gap / 60 s) after the first: once the first turn's time has run out
// it finds the heptagon at rest on a side position and, in mode 1, the lock open; before that
// mode 0 turns on from the angle reached and mode 1 refuses the tap.
TEST(Turns, ASecondTapOnceTheTurnIsOverStartsFromASidePosition) {
    struct Case {
        const char* name;
        int mode;
        engine::Vec2 first, second;
        int gap;
        bool over;
        float endSides;  // clockwise, in sides; NAN where it ends between side positions
    };
    const Case cases[] = {
        {"mode 0, a quick double tap 0.1 s apart", 0, kRight, kLeft, 6, true, -2.0f},
        {"mode 0, 0.083 s: the turn of 0.085 s still runs", 0, kRight, kLeft, 5, false, NAN},
        {"mode 1, 0.1 s after a right turn of 0.085 s", 1, kRight, kLeft, 6, true, 0.0f},
        {"mode 1, 0.083 s after a right turn: refused", 1, kRight, kLeft, 5, false, 1.0f},
        {"mode 1, 0.083 s after a left turn of 0.08 s", 1, kLeft, kRight, 5, true, 0.0f},
        {"mode 1, 0.067 s after a left turn: refused", 1, kLeft, kRight, 4, false, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.universal().GAME_STATE = c.mode;
        GameScene* s = g.startGame();
        A::ballBody(*s)->setGravityEnable(false);
        g.tap(c.first);
        g.ticks(c.gap - 1);
        const float atSecond = A::segment(*s, 1)->rotation();
        const bool lockedAtSecond = g.universal().TOUCH_LOCK;
        g.tap(c.second);
        const float firstEnd = (c.mode == 1 && c.first.x == kRight.x) ? kSide : -kSide;
        if (c.over) {
            EXPECT_EQ(atSecond, firstEnd) << "at rest on a side position";
        } else {
            EXPECT_NE(atSecond, firstEnd);
        }
        if (c.mode == 1) {
            EXPECT_EQ(lockedAtSecond, !c.over);
        }
        g.ticks(8);
        for (int k = 1; k <= 7; ++k) {
            const float end = A::segment(*s, k)->rotation();
            if (std::isnan(c.endSides)) {
                // One side on from the angle the second tap found.
                EXPECT_NEAR(end, atSecond - kSide, 1e-3f) << "side " << k;
                EXPECT_GT(-end / kSide, 1.9f);
                EXPECT_LT(-end / kSide, 2.0f);
            } else {
                EXPECT_NEAR(end, c.endSides * kSide, 1e-3f) << "side " << k;
            }
        }
        EXPECT_FALSE(g.universal().TOUCH_LOCK);
    }
}

// A long mode-0 game tapped every 6 frames (0.1 s, longer than a turn): every tap finds the
// heptagon at rest on the side position the taps so far have brought it to, however many turns
// have been made, and so it is whenever no turn runs.
TEST_F(Calm, Mode0TapsEverySixFramesAlwaysLeaveItOnASidePosition) {
    start(0);
    int taps = 0;
    for (int frame = 0; frame < 6000; ++frame) {
        engine::Sprite* first = A::segment(*scene, 1);
        if (first->runningActions() == 0) {
            // -taps sides, within one turn (the turns' start angles drop whole turns).
            const float expected = -static_cast<float>(taps % 7) * kSide;
            const float a = std::fmod(angle(), 360.0f);
            const float off = std::fmod(std::fabs(a - expected), 360.0f);
            ASSERT_LT(std::min(off, 360.0f - off), 0.01f)
                << "frame " << frame << " after " << taps << " taps, at " << angle();
            for (int k = 2; k <= 7; ++k) ASSERT_EQ(angle(k), angle()) << "side " << k;
        }
        if (frame % 6 == 0) {
            ASSERT_EQ(first->runningActions(), 0)
                << "a tap at frame " << frame << " found a turn still running";
            game.tap(frame % 12 == 0 ? kRight : kLeft);
            ++taps;
        } else {
            game.ticks(1);
        }
    }
    EXPECT_EQ(taps, 1000);
    EXPECT_FALSE(game.universal().GAME_OVER);
}

TEST_F(Calm, Mode1TapDuringATurnIsRefusedButStillLogged) {
    start(1);
    game.tap(kRight);
    game.ticks(1);
    game.tap(kLeft);   // refused: the right turn is still running
    game.tap(kRight);  // refused too
    game.ticks(6);
    expectAllSidesAt(kSide);
    EXPECT_FALSE(game.universal().TOUCH_LOCK);
    EXPECT_EQ(game.names("log"),
              (std::vector<std::string>{"touch right", "touch left", "touch right"}));
}

TEST_F(Calm, Mode1TapOnTheMiddleLineDoesNothing) {
    start(1);
    const float middle = game.director().visibleSize().width / 2;
    game.tap({middle, 300.0f});
    game.ticks(6);
    expectAllSidesAt(0.0f);
    EXPECT_FALSE(game.universal().TOUCH_LOCK);
    EXPECT_TRUE(game.names("log").empty());
}

TEST(Scoring, PointSoundsTakeTurnsAndOnlyTheModesScoreRises) {
    struct Case {
        int mode;
        std::vector<std::string> sounds;
        int score, scoreTwo;
    };
    // Before the game: SCORE 4, SCORETWO 7; a fresh game zeroes the current mode's score.
    const Case cases[] = {
        {0, {"point1.mp3", "point2.mp3", "point1.mp3"}, 3, 7},
        {1, {"point1mode1.mp3", "point2mode1.mp3", "point1mode1.mp3"}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        Game g;
        g.universal().GAME_STATE = c.mode;
        g.universal().SCORE = 4;
        g.universal().SCORETWO = 7;
        GameScene* s = g.startGame();
        g.clearEvents();
        for (int i = 0; i < 3; ++i) s->point();
        EXPECT_EQ(g.names("sound"), c.sounds);
        EXPECT_EQ(g.universal().SCORE, c.score);
        EXPECT_EQ(g.universal().SCORETWO, c.scoreTwo);
        EXPECT_EQ(A::pointToggle(*s), 1);
    }
}

// A GAME_STATE that is neither mode: the game is built and runs, but nothing that depends on the
// mode happens (no score reset, no score text, no turn, no point), while the loss still saves
// both modes' better best scores.
TEST(NoMode, AGameStateOtherThanZeroOrOneTurnsAndScoresNothing) {
    for (int state : {2, -1, 7}) {
        SCOPED_TRACE("GAME_STATE " + std::to_string(state));
        Game g;
        g.universal().GAME_STATE = state;
        g.universal().SCORE = 3;
        g.universal().SCORETWO = 4;
        GameScene* s = g.startGame();
        A::ballBody(*s)->setGravityEnable(false);
        EXPECT_EQ(g.universal().SCORE, 3);
        EXPECT_EQ(g.universal().SCORETWO, 4);
        EXPECT_EQ(A::scoreLabel(*s)->string(), "");
        g.clearEvents();
        for (engine::Vec2 p : {kRight, kLeft}) {
            g.tap(p);
            g.ticks(8);
        }
        for (int k = 1; k <= 7; ++k) EXPECT_EQ(A::segment(*s, k)->rotation(), 0.0f);
        EXPECT_FALSE(g.universal().TOUCH_LOCK);
        s->point();
        EXPECT_EQ(g.universal().SCORE, 3);
        EXPECT_EQ(g.universal().SCORETWO, 4);
        EXPECT_TRUE(g.names("sound").empty());
        EXPECT_TRUE(g.names("log").empty());
        EXPECT_EQ(A::scoreLabel(*s)->string(), "");

        A::wrongSideHit(*s) = true;
        g.ticks(1);
        EXPECT_EQ(g.engine().store().getInt("HIGHSCORE"), 3);
        EXPECT_EQ(g.engine().store().getInt("HIGHSCORETWO"), 4);
        EXPECT_EQ(g.names("push"), std::vector<std::string>{"GameOver"});
    }
}

TEST_F(Calm, TheLabelFollowsTheScoreAtTheNextFrame) {
    start(0);
    EXPECT_EQ(A::scoreLabel(*scene)->string(), "0");
    hit();
    EXPECT_EQ(A::scoreLabel(*scene)->string(), "0");
    game.ticks(1);
    EXPECT_EQ(A::scoreLabel(*scene)->string(), "1");
}

TEST_F(Calm, TheBallIsHeldOnTheCentreLine) {
    start(0);
    A::ball(*scene)->setPositionX(100.0f);
    A::ballBody(*scene)->setVelocity({300.0f, 0.0f});
    game.ticks(1);
    // The update puts it back before the step moves it by one frame of its sideways speed.
    EXPECT_NEAR(A::ball(*scene)->position().x, game.director().visibleSize().width / 2 + 5.0f,
                0.5f);
    game.ticks(1);
    EXPECT_NEAR(A::ball(*scene)->position().x, game.director().visibleSize().width / 2 + 5.0f,
                0.5f);
}

TEST(PlaySceneBuild, FreshAndContinuedGamesStartTheirScores) {
    struct Case {
        const char* name;
        int mode;
        bool rewardUsed;
        const char* label;
        int score, scoreTwo;
        bool rewardPressedAfter;
        bool logsReward;
    };
    // Before each build: SCORE 5, SCORETWO 6, REWARD_PRESSED true.
    const Case cases[] = {
        {"fresh mode 0", 0, false, "0", 0, 6, false, false},
        {"fresh mode 1", 1, false, "0", 5, 0, false, false},
        {"free life mode 0", 0, true, "5", 5, 6, true, true},
        {"free life mode 1", 1, true, "6", 5, 6, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        g.universal().GAME_STATE = c.mode;
        g.universal().SCORE = 5;
        g.universal().SCORETWO = 6;
        g.universal().REWARD_PRESSED = true;
        g.universal().REWARD_USED = c.rewardUsed;
        g.universal().TOUCH_LOCK = true;
        g.universal().GAME_OVER = true;
        g.clearEvents();
        GameScene* s = g.startGame();
        EXPECT_EQ(A::scoreLabel(*s)->string(), c.label);
        EXPECT_EQ(g.universal().SCORE, c.score);
        EXPECT_EQ(g.universal().SCORETWO, c.scoreTwo);
        EXPECT_FALSE(g.universal().REWARD_USED);
        EXPECT_EQ(g.universal().REWARD_PRESSED, c.rewardPressedAfter);
        EXPECT_FALSE(g.universal().TOUCH_LOCK);
        EXPECT_FALSE(g.universal().GAME_OVER);
        const auto logs = g.names("log");
        EXPECT_EQ(std::count(logs.begin(), logs.end(), "rewards video round"),
                  c.logsReward ? 1 : 0);
        EXPECT_EQ(g.names("host").front(), R"({"calling_method_name":"GameScreenCalled"})");
    }
}

TEST(PlaySceneBuild, OnlyTheFirstSideShowsAndEverySideHasItsBody) {
    Game g;
    GameScene* s = g.startGame();
    const engine::Size v = g.director().visibleSize();
    for (int k = 1; k <= 7; ++k) {
        SCOPED_TRACE("side " + std::to_string(k));
        engine::Sprite* side = A::segment(*s, k);
        EXPECT_EQ(side->tag(), k);
        EXPECT_EQ(side->visible(), k == 1);
        EXPECT_EQ(side->zOrder(), k == 1 ? 2 : 0);
        EXPECT_EQ(side->texture(), "heptagon.png");
        ASSERT_NE(A::sideBody(*s, k), nullptr);
        EXPECT_EQ(A::sideBody(*s, k)->tag(), k);
        EXPECT_FALSE(A::sideBody(*s, k)->isDynamic());
        EXPECT_EQ(A::sideBody(*s, k)->contactTestBitmask(), 1u);
    }
    engine::Sprite* ball = A::ball(*s);
    EXPECT_EQ(ball->tag(), 8);
    EXPECT_EQ(ball->texture(), "green.png");
    EXPECT_FLOAT_EQ(ball->position().x, v.width / 2);
    EXPECT_FLOAT_EQ(ball->position().y, v.height / 2);
    EXPECT_NEAR(A::ballBody(*s)->mass(), 0.9f, 1e-5f);
    EXPECT_FLOAT_EQ(A::ballBody(*s)->velocityLimit(), 850.0f);
    ASSERT_NE(A::floorBody(*s), nullptr);
    EXPECT_FALSE(A::floorBody(*s)->isDynamic());
}

// The walls (floor and sides) never meet one another, not even while the heptagon turns, so no
// step tests two of them against each other; the ball still meets them with its contact rule.
TEST(PlaySceneBuild, WallsNeverMeetEachOtherButTheBallMeetsThem) {
    Game g;
    GameScene* s = g.startGame();
    std::vector<std::pair<int, int>> contacts;
    engine::ContactListener listener;
    listener.begin = [&contacts](engine::PhysicsContact& c) {
        contacts.emplace_back(c.nodeA()->tag(), c.nodeB()->tag());
        return true;
    };
    s->addContactListener(std::move(listener));
    for (int i = 0; i < 4; ++i) {
        g.tap(kRight);
        g.ticks(20);
    }
    auto isWall = [](int tag) { return tag <= colours::kFirstSideTag + colours::kSides - 1; };
    int ballOnWall = 0;
    for (const auto& [a, b] : contacts) {
        EXPECT_FALSE(isWall(a) && isWall(b)) << "walls " << a << " and " << b << " met";
        if (isWall(a) != isWall(b)) ++ballOnWall;
    }
    EXPECT_GT(ballOnWall, 0);
}

// The loss sequence: better best scores are saved and flushed before the results scene is
// pushed; an equal score writes nothing.
TEST(Loss, SavesOnlyBetterBestScoresBeforeTheResultsScene) {
    struct Case {
        const char* name;
        int score, high, scoreTwo, highTwo;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"both better",
         3,
         2,
         9,
         1,
         {"store_set HIGHSCORE 3", "store_flush", "store_set HIGHSCORETWO 9", "store_flush",
          "results", "push GameOver", "sound loss.mp3"}},
        {"equal writes nothing", 4, 4, 2, 2, {"results", "push GameOver", "sound loss.mp3"}},
        {"only mode 1 better",
         1,
         4,
         5,
         2,
         {"store_set HIGHSCORETWO 5", "store_flush", "results", "push GameOver", "sound loss.mp3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g;
        GameScene* s = g.startGame();
        A::ballBody(*s)->setGravityEnable(false);
        g.universal().SCORE = c.score;
        g.universal().HIGH_SCORE = c.high;
        g.universal().SCORETWO = c.scoreTwo;
        g.universal().HIGH_SCORETWO = c.highTwo;
        A::wrongSideHit(*s) = true;
        g.clearEvents();
        g.ticks(1);
        // What the loss sequence does, up to the results scene's own bookkeeping (it counts the
        // game first), then the push and the sound that close it.
        std::vector<std::string> seen;
        for (const auto& e : g.events) {
            const std::string n = e.name();
            if (n == "store_set") {
                const std::string key = e.json.value("key", "");
                if (key == "GAMESPLAYED") {
                    seen.push_back("results");
                    continue;
                }
                seen.push_back("store_set " + key + " " +
                               std::to_string(e.json.value("value", -1)));
            } else if (n == "store_flush") {
                if (std::find(seen.begin(), seen.end(), "results") == seen.end()) seen.push_back(n);
            } else if (n == "push") {
                seen.push_back("push " + e.json.value("scene", ""));
            } else if (n == "sound") {
                seen.push_back("sound " + e.json.value("file", ""));
            }
        }
        EXPECT_EQ(seen, c.expected);
        EXPECT_TRUE(g.universal().GAME_OVER);
        EXPECT_EQ(g.engine().store().getInt("HIGHSCORE"), c.score > c.high ? c.score : 0);
        EXPECT_EQ(g.engine().store().getInt("HIGHSCORETWO"),
                  c.scoreTwo > c.highTwo ? c.scoreTwo : 0);
    }
}

TEST(Loss, RunsOnceAndThePlaySceneStopsAfterIt) {
    Game g;
    GameScene* s = g.startGame();
    A::ballBody(*s)->setGravityEnable(false);
    A::wrongSideHit(*s) = true;
    g.clearEvents();
    g.ticks(30);
    const auto sounds = g.names("sound");
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loss.mp3"), 1);
    EXPECT_EQ(g.names("push"), std::vector<std::string>{"GameOver"});
}

}  // namespace
