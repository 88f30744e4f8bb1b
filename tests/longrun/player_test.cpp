// The built-in player against a small hand-made screen: a heptagon picture, a ball, a score
// label, a results menu and a title picture, each group shown or hidden by the test. The player
// must decide from what is shown only and answer with taps.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/scene_graph/color_layer.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"
#include "player/autoplay.h"
#include "player/ball_tracker.h"
#include "tests/support/fake_platform.h"

namespace {

using engine::InputEvent;
using engine::Vec2;

constexpr float kSide = 360.0f / 7.0f;
constexpr float kCentreY = 667.0f;
constexpr float kContactY = 447.0f;  // ball centre height when it touches the bottom side
constexpr float kGravity = 1500.0f / 3600.0f;
constexpr float kBounceSpeed = 850.0f / 60.0f;

TEST(HeptagonSides, BottomSideFollowsTheAngle) {
    struct Case {
        float rotation;
        int bottom;
        bool atSide;
    };
    const Case cases[] = {
        {0.0f, 1, true},
        {-kSide, 2, true},
        {-2 * kSide, 3, true},
        {-6 * kSide, 7, true},
        {kSide, 7, true},
        {2 * kSide, 6, true},
        {-7 * kSide, 1, true},
        {-700 * kSide, 1, true},
        {-kSide / 2 + 1.0f, 1, false},
        {-kSide / 2 - 1.0f, 2, false},
        {-kSide + 0.3f, 2, true},
        {-kSide + 0.8f, 2, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(player::sideAtBottom(c.rotation), c.bottom) << "rotation " << c.rotation;
        EXPECT_EQ(player::atSidePosition(c.rotation), c.atSide) << "rotation " << c.rotation;
    }
}

// A ball bouncing on the bottom side the way the physics step moves it (speed changes first,
// then the position), with the bounce speed capped.
struct Flight {
    float y = kCentreY;
    float v = 0.0f;
    void step() {
        v -= kGravity;
        y += v;
        if (y < kContactY) {
            y = kContactY;
            v = kBounceSpeed;
        }
    }
};

TEST(BallTracker, LearnsGravityAndBounceHeightAndPredictsTheFall) {
    player::BallTracker tracker;
    tracker.guessContactY(300.0f);
    Flight f;
    int bounces = 0;
    int contactFrame = -10;
    for (int frame = 0; frame < 400; ++frame) {
        const float before = f.v;
        f.step();
        tracker.observe(frame, f.y);
        // The rise shows one frame after the frame of the contact.
        EXPECT_EQ(tracker.bouncedNow(), frame == contactFrame + 1) << "frame " << frame;
        if (before < 0.0f && f.v > 0.0f) {
            ++bounces;
            contactFrame = frame;
        }
    }
    ASSERT_GE(bounces, 4);
    EXPECT_TRUE(tracker.contactLearnt());
    EXPECT_NEAR(tracker.contactY(), kContactY, 1.0f);
    EXPECT_NEAR(tracker.gravity(), kGravity, 0.02f * kGravity);

    // Ten frames into a new flight, how long the ball stays 40 units up is foreseen to a frame.
    tracker.newBall();
    Flight probe;
    probe.y = kContactY;
    probe.v = kBounceSpeed;
    for (int frame = 0; frame < 10; ++frame) {
        probe.step();
        tracker.observe(frame, probe.y);
    }
    int actual = 0;
    for (Flight copy = probe; copy.y >= kContactY + 40.0f; copy.step()) ++actual;
    ASSERT_GT(actual, 30);
    EXPECT_NEAR(tracker.framesUntilBelow(40.0f), actual, 1.0f);
}

// One scene holding every screen the player knows; the test shows one group at a time.
class PlayerScreen : public ::testing::Test {
protected:
    void SetUp() override {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        platform->setImageSize("heptagon.png", {600.0f, 600.0f});
        engine_ = std::make_unique<engine::Engine>(std::move(platform), engine::EngineDef{});
        auto scene = engine::Scene::create(*engine_, {"Fixture"});
        auto* layer = scene->addChild(std::make_unique<engine::ColorLayer>(*engine_));

        play_ = layer->addChild(engine::Node::create(*engine_));
        ball_ = play_->addChild(engine::Sprite::create(*engine_, "green.png"), 1);
        ball_->setPosition({375.0f, kCentreY});
        heptagon_ = play_->addChild(engine::Sprite::create(*engine_, "heptagon.png"), 2);
        heptagon_->setPosition({375.0f, kCentreY});
        // A hidden copy that turns the other way: the player must only look at what is shown.
        auto* hidden = play_->addChild(engine::Sprite::create(*engine_, "heptagon.png"));
        hidden->setVisible(false);
        hidden->setRotation(100.0f);
        score_ = play_->addChild(
            engine::Label::createWithTTF(*engine_, "0", "Avenir-Black.ttf", 150), 10);

        std::vector<std::unique_ptr<engine::MenuItemImage>> items;
        items.push_back(
            engine::MenuItemImage::create(*engine_, "tryagain.png", "tryagain.png", nullptr));
        items.push_back(engine::MenuItemImage::create(*engine_, "mode0.png", "mode0.png", nullptr));
        items.push_back(engine::MenuItemImage::create(*engine_, "mode1.png", "mode1.png", nullptr));
        tryAgain_ = items[0].get();
        mode0_ = items[1].get();
        mode1_ = items[2].get();
        tryAgain_->setPosition({375.0f, 555.0f});
        mode0_->setPosition({375.0f, 700.0f});
        mode1_->setPosition({375.0f, 700.0f});
        results_ = layer->addChild(engine::Menu::create(*engine_, std::move(items)));

        title_ = layer->addChild(engine::Sprite::create(*engine_, "title.png"));
        title_->setPosition({375.0f, 920.0f});
        engine_->director().runWithScene(std::move(scene));
    }

    void show(engine::Node* group) {
        for (engine::Node* g : std::initializer_list<engine::Node*>{play_, results_, title_})
            g->setVisible(g == group);
    }
    void showMode(int mode) {
        mode0_->setVisible(mode == 0);
        mode1_->setVisible(mode == 1);
    }

    // Frames the player through the results screen (showing `mode`) into a new play screen.
    void passResults(player::Autoplayer& p, int mode) {
        taps_.clear();
        show(results_);
        showMode(mode);
        for (int i = 0; i < 200 && taps_.empty(); ++i) step(p);
        show(play_);
        taps_.clear();
    }

    // One frame: the player looks; its taps are kept as (x, y) of each touch-down.
    void step(player::Autoplayer& p) {
        std::vector<InputEvent> out;
        p.collect(*engine_, frame_++, out);
        ASSERT_EQ(out.size() % 2, 0u);
        for (std::size_t i = 0; i < out.size(); i += 2) {
            ASSERT_EQ(out[i].type, InputEvent::Type::TouchDown);
            ASSERT_EQ(out[i + 1].type, InputEvent::Type::TouchUp);
            ASSERT_EQ(out[i].position, out[i + 1].position);
            taps_.push_back(out[i].position);
        }
    }

    // Moves the ball one frame along `flight` and lets the player look.
    void fly(player::Autoplayer& p, Flight& flight) {
        flight.step();
        ball_->setPosition({375.0f, flight.y});
        step(p);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::Node* play_ = nullptr;
    engine::Sprite* ball_ = nullptr;
    engine::Sprite* heptagon_ = nullptr;
    engine::Label* score_ = nullptr;
    engine::Node* results_ = nullptr;
    engine::MenuItemImage* tryAgain_ = nullptr;
    engine::MenuItemImage* mode0_ = nullptr;
    engine::MenuItemImage* mode1_ = nullptr;
    engine::Sprite* title_ = nullptr;
    int frame_ = 0;
    std::vector<Vec2> taps_;
};

player::AutoplayDef quietDef(int mode) {
    player::AutoplayDef def;
    def.mode = mode;
    def.thinkFrames = 5;
    def.report = [](const std::string&) {};
    return def;
}

TEST_F(PlayerScreen, TapsTheTitleAfterAPause) {
    player::Autoplayer p(quietDef(0));
    show(title_);
    for (int i = 0; i < 5; ++i) step(p);
    EXPECT_TRUE(taps_.empty());
    step(p);
    ASSERT_EQ(taps_.size(), 1u);
}

TEST_F(PlayerScreen, BallOverItsOwnSideNeedsNoTap) {
    player::Autoplayer p(quietDef(0));
    show(play_);
    Flight f;
    for (int i = 0; i < 300; ++i) fly(p, f);
    EXPECT_TRUE(taps_.empty());
}

// The first turn for each colour and mode, and that the player waits for a turn to end.
TEST_F(PlayerScreen, TurnsTheShorterWayInModeOneAndAlwaysCounterClockwiseInModeZero) {
    struct Case {
        int mode;
        const char* ball;
        bool right;  // expected half of the first tap
        float end;   // angle after the whole plan
    };
    const Case cases[] = {
        {0, "red.png", false, -kSide},    {0, "purple.png", false, -6 * kSide},
        {1, "red.png", false, -kSide},    {1, "gray.png", false, -3 * kSide},
        {1, "blue.png", true, 3 * kSide}, {1, "purple.png", true, kSide},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("mode ") + std::to_string(c.mode) + " " + c.ball);
        player::Autoplayer p(quietDef(c.mode));
        if (c.mode == 1) passResults(p, 1);
        taps_.clear();
        show(play_);
        heptagon_->setRotation(0.0f);
        ball_->setTexture(c.ball);
        // High in the air, falling slowly: room for every turn.
        Flight f;
        f.y = kCentreY;
        f.v = 0.0f;
        ball_->setPosition({375.0f, f.y});
        step(p);
        ASSERT_EQ(taps_.size(), 1u);
        EXPECT_EQ(taps_[0].x > 375.0f, c.right);
        // While the turn shows no end, no further tap.
        for (int i = 0; i < 5; ++i) step(p);
        EXPECT_EQ(taps_.size(), 1u);
        // Each turn first comes within a degree of its end (a 0.085 s turn after five frames),
        // where a tap would still be refused in mode 1, then ends; only then comes the next tap,
        // until the plan is done.
        float angle = 0.0f;
        for (int turn = 0; turn < 7; ++turn) {
            const std::size_t before = taps_.size();
            const float delta = taps_.back().x > 375.0f ? kSide : -kSide;
            heptagon_->setRotation(angle + 0.98f * delta);
            step(p);
            ASSERT_EQ(taps_.size(), before) << "tapped before turn " << turn + 1 << " ended";
            angle += delta;
            heptagon_->setRotation(angle);
            step(p);
            if (taps_.size() == before) break;
        }
        EXPECT_NEAR(angle, c.end, 1e-3f);
        EXPECT_EQ(player::sideAtBottom(angle), player::sideOfTexture(c.ball));
        frame_ += 1000;  // the next case is a new player with fresh eyes
    }
}

TEST_F(PlayerScreen, WaitsForTheBallToRiseBeforeTurning) {
    player::Autoplayer p(quietDef(0));
    show(play_);
    Flight f;
    // Fall and bounce as green: no taps; the bounce turns the ball red.
    while (!(f.v > 0.0f)) fly(p, f);
    ball_->setTexture("red.png");
    EXPECT_TRUE(taps_.empty());
    int frames = 0;
    while (taps_.empty() && frames < 60) {
        fly(p, f);
        ++frames;
    }
    ASSERT_EQ(taps_.size(), 1u);
    EXPECT_GE(ball_->position().y - kContactY, 40.0f);
    EXPECT_LE(frames, 6);
}

TEST_F(PlayerScreen, ResultsPressModeButtonUntilTheWantedModeShowsThenTryAgain) {
    player::Autoplayer p(quietDef(1));
    show(results_);
    showMode(0);
    for (int i = 0; i < 6; ++i) step(p);
    ASSERT_EQ(taps_.size(), 1u);
    EXPECT_EQ(taps_[0], mode0_->worldPosition());
    showMode(1);
    for (int i = 0; i < 6; ++i) step(p);
    ASSERT_EQ(taps_.size(), 2u);
    EXPECT_EQ(taps_[1], tryAgain_->worldPosition());
}

TEST_F(PlayerScreen, LosesOnPurposeToReachTheModeButtonAndAtTheChosenScore) {
    struct Case {
        int mode;
        int loseAtScore;
        const char* score;
        bool taps;
    };
    const Case cases[] = {
        {1, 0, "0", true},   // the first game from the title runs in mode 0: lose it
        {0, 0, "0", false},  // mode 0 wanted: play the green ball as it is
        {0, 5, "4", false},
        {0, 5, "5", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.loseAtScore) + "/" + c.score);
        auto def = quietDef(c.mode);
        def.loseAtScore = c.loseAtScore;
        player::Autoplayer p(def);
        taps_.clear();
        show(title_);
        step(p);
        show(play_);
        heptagon_->setRotation(0.0f);
        ball_->setTexture("green.png");
        score_->setString(c.score);
        Flight f;
        for (int i = 0; i < 20; ++i) fly(p, f);
        EXPECT_EQ(!taps_.empty(), c.taps);
        frame_ += 1000;
    }
}

TEST_F(PlayerScreen, ReportsEachLostGameWithItsScoreAndFrame) {
    std::vector<std::string> lines;
    auto def = quietDef(0);
    def.report = [&](const std::string& line) { lines.push_back(line); };
    player::Autoplayer p(def);
    show(play_);
    score_->setString("17");
    ball_->setTexture("orange.png");
    step(p);
    step(p);
    show(results_);
    showMode(0);
    step(p);
    ASSERT_EQ(p.gamesPlayed(), 1);
    ASSERT_EQ(p.recentGames().size(), 1u);
    const player::GameRecord& g = p.recentGames()[0];
    EXPECT_EQ(g.score, 17);
    EXPECT_EQ(g.lossFrame, 2);
    EXPECT_EQ(g.ballTexture, "orange.png");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("lost at frame 2 with score 17"), std::string::npos) << lines[0];
}

}  // namespace

namespace {

// Many games: the player keeps the last ones in full and counts them all, so what it holds stays
// the same size however long it plays, while every game still reaches the report.
TEST_F(PlayerScreen, KeepsTheLastGamesAndTotalsOverManyGames) {
    int reported = 0;
    auto def = quietDef(0);
    def.report = [&](const std::string&) { ++reported; };
    player::Autoplayer p(def);
    const int games = 3 * static_cast<int>(player::Autoplayer::kKeptGames) + 7;
    long long points = 0;
    for (int game = 1; game <= games; ++game) {
        show(play_);
        const int score = game % 37;
        points += score;
        score_->setString(std::to_string(score));
        step(p);
        show(results_);
        showMode(0);
        step(p);
        ASSERT_LE(p.recentGames().size(), player::Autoplayer::kKeptGames) << "game " << game;
    }
    EXPECT_EQ(p.gamesPlayed(), games);
    EXPECT_EQ(reported, games);
    EXPECT_EQ(p.totals().points, points);
    EXPECT_EQ(p.totals().bestScore, 36);
    EXPECT_EQ(p.totals().onPurpose, 0);
    ASSERT_EQ(p.recentGames().size(), player::Autoplayer::kKeptGames);
    // Oldest first, ending with the last game played.
    for (std::size_t i = 0; i < p.recentGames().size(); ++i) {
        const int game = games - static_cast<int>(p.recentGames().size() - 1 - i);
        EXPECT_EQ(p.recentGames()[i].score, game % 37) << "kept game " << i;
    }
    EXPECT_EQ(p.recentGames().back().lossFrame, 2 * games - 1);
}

}  // namespace
