// The results scene built and driven in-process on the headless backend with the real assets:
// its bookkeeping and messages, what it shows, and what its buttons do when they are tapped.
#include "scenes/results/game_over.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "engine/physics/physics_body.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/scene.h"
#include "engine/services/trace_event.h"
#include "game/game.h"
#include "platform/backends.h"

namespace {

using nlohmann::json;

// An engine on the headless backend at 750 x 1334, launched on the title scene, with every trace
// event kept. Each test starts from a zero shared state and an empty in-memory store.
class ResultsScene : public ::testing::Test {
protected:
    void SetUp() override { start(engine::Size{750, 1334}); }

    // A new engine on a screen of `pixels`, launched on the title scene.
    void start(engine::Size pixels) {
        engine_.reset();
        game_ = std::make_unique<game::Game>();
        app_ = std::make_unique<GameApp>(*game_);
        engine::EngineDef def;
        def.assetsDir = TILT_ASSETS_DIR;
        platform::HeadlessDef screen;
        screen.pixels = pixels;
        engine_ = std::make_unique<engine::Engine>(platform::createHeadlessPlatform(screen), def);
        engine_->log().setQuiet(true);
        engine_->trace().addObserver(
            [this](const engine::TraceEvent& e) { events.push_back(json::parse(e.json.dump())); });
        ASSERT_TRUE(engine_->launch(app_.get()));
        events.clear();
    }

    // Pushes a results scene as the loss sequence does and runs `frames` frames.
    GameOver* showResults(int frames = 1) {
        engine_->director().pushScene(GameOver::createScene(*engine_, *game_));
        GameOver* layer = results();
        tick(frames);
        return layer;
    }
    GameOver* results() const {
        engine::Scene* scene = engine_->director().runningScene();
        if (scene == nullptr || scene->children().empty()) return nullptr;
        return dynamic_cast<GameOver*>(scene->children().front().get());
    }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i) engine_->tick();
    }

    // Nodes of the running scene, depth first in draw order.
    std::vector<engine::Node*> nodes(const std::function<bool(const engine::Node&)>& match) const {
        std::vector<engine::Node*> out;
        std::function<void(engine::Node&)> walk = [&](engine::Node& n) {
            if (match(n)) out.push_back(&n);
            for (const auto& c : n.children()) walk(*c);
        };
        walk(*engine_->director().runningScene());
        return out;
    }
    engine::MenuItemImage* item(const std::string& texture) const {
        auto found = nodes([&](const engine::Node& n) {
            auto* i = dynamic_cast<const engine::MenuItemImage*>(&n);
            return i != nullptr && i->normalImage() == texture;
        });
        return found.empty() ? nullptr : static_cast<engine::MenuItemImage*>(found.front());
    }
    engine::Label* label(std::size_t index) const {
        auto found =
            nodes([](const engine::Node& n) { return dynamic_cast<const engine::Label*>(&n); });
        return index < found.size() ? static_cast<engine::Label*>(found[index]) : nullptr;
    }
    // The labels by role, in the order they were added: "HIGH SCORE", best, "SCORE", last.
    std::string bestText() const { return label(1) ? label(1)->string() : "<none>"; }
    std::string scoreText() const { return label(3) ? label(3)->string() : "<none>"; }
    engine::Sprite* demoBall() const {
        auto found = nodes([](const engine::Node& n) {
            return n.physicsBody() != nullptr && n.physicsBody()->isDynamic();
        });
        return found.size() == 1 ? static_cast<engine::Sprite*>(found.front()) : nullptr;
    }

    // A finger down and up on the button showing `texture`, in one frame, as a player taps.
    void tap(const std::string& texture) {
        engine::MenuItemImage* button = item(texture);
        ASSERT_NE(button, nullptr) << texture;
        tapAt(button->worldPosition());
    }
    void tapAt(engine::Vec2 at) {
        engine::InputEvent down;
        down.type = engine::InputEvent::Type::TouchDown;
        down.position = at;
        engine::InputEvent up = down;
        up.type = engine::InputEvent::Type::TouchUp;
        engine_->tick({down, up});
    }

    // The trace reduced to "sound FILE", "host NAME[ PARAMS]", "log TEXT", "store_set KEY=V",
    // "store_flush", "push SCENE".
    std::vector<std::string> said() const {
        std::vector<std::string> out;
        for (const json& e : events) {
            const std::string name = e["event"];
            if (name == "sound") out.push_back("sound " + e["file"].get<std::string>());
            if (name == "log") out.push_back("log " + e["text"].get<std::string>());
            if (name == "push") out.push_back("push " + e["scene"].get<std::string>());
            if (name == "store_flush") out.push_back("store_flush");
            if (name == "store_set") {
                out.push_back("store_set " + e["key"].get<std::string>() + "=" +
                              std::to_string(e["value"].get<int>()));
            }
            if (name == "host") {
                const json msg = json::parse(e["json"].get<std::string>());
                std::string text = "host " + msg["calling_method_name"].get<std::string>();
                if (msg.contains("calling_method_params"))
                    text += " " + msg["calling_method_params"].dump();
                out.push_back(text);
            }
        }
        return out;
    }
    std::vector<std::string> hostNames() const {
        std::vector<std::string> out;
        for (const std::string& s : said()) {
            if (s.rfind("host ", 0) == 0) out.push_back(s.substr(5, s.find(' ', 5) - 5));
        }
        return out;
    }

    // The run's shared values.
    Universal& u() { return game_->universal(); }

    // Before the engine, so they go after its scenes.
    std::unique_ptr<game::Game> game_;
    std::unique_ptr<GameApp> app_;
    std::vector<json> events;
    std::unique_ptr<engine::Engine> engine_;
};

TEST_F(ResultsScene, CountsTheGameAndSendsAnAdvertisementEverySecondGame) {
    struct Case {
        int storedCount;
        int adCount;
        int mode;
        std::vector<std::string> expected;  // everything the construction says, in order
        int adCountAfter;
        int countAfter = -1;  // -1: one more than the stored count
    };
    const std::vector<Case> cases = {
        // First game after installation: odd, no advertisement.
        {0,
         0,
         0,
         {"store_set GAMESPLAYED=1", "store_flush", "store_flush", "store_flush",
          "host GameOverScreenCalled", "host SubmitScore {\"high\":\"12\"}", "log game state 0"},
         0},
        {1,
         0,
         0,
         {"store_set GAMESPLAYED=2", "store_flush", "store_flush", "store_flush",
          "host GameOverScreenCalled", "host LoadChartboost", "host SubmitScore {\"high\":\"12\"}",
          "log game state 0"},
         1},
        // The mode-0 best score is submitted in mode 1 too.
        {3,
         1,
         1,
         {"store_set GAMESPLAYED=4", "store_flush", "store_flush", "store_flush",
          "host GameOverScreenCalled", "host LoadAppZap", "host SubmitScore {\"high\":\"12\"}",
          "log game state 1"},
         0},
        // An odd count leaves the alternation alone.
        {4,
         1,
         0,
         {"store_set GAMESPLAYED=5", "store_flush", "store_flush", "store_flush",
          "host GameOverScreenCalled", "host SubmitScore {\"high\":\"12\"}", "log game state 0"},
         1},
        // The largest count stays where it is instead of wrapping round to a negative one.
        {std::numeric_limits<int>::max(),
         0,
         0,
         {"store_set GAMESPLAYED=2147483647", "store_flush", "store_flush", "store_flush",
          "host GameOverScreenCalled", "host SubmitScore {\"high\":\"12\"}", "log game state 0"},
         0,
         std::numeric_limits<int>::max()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stored count " + std::to_string(c.storedCount));
        engine_->store().setInt("GAMESPLAYED", c.storedCount);
        engine_->store().setInt("HIGHSCORE", 12);
        engine_->store().setInt("HIGHSCORETWO", 40);
        u().AD_COUNT = c.adCount;
        u().GAME_STATE = c.mode;
        u().HIGH_SCORE = 0;  // read back from the store
        u().HIGH_SCORETWO = 0;
        events.clear();

        auto scene = GameOver::createScene(*engine_, *game_);

        std::vector<std::string> expected = c.expected;
        EXPECT_EQ(said(), expected);
        const int countAfter = c.countAfter >= 0 ? c.countAfter : c.storedCount + 1;
        EXPECT_EQ(u().GAMESPLAYED, countAfter);
        EXPECT_EQ(engine_->store().getInt("GAMESPLAYED"), countAfter);
        EXPECT_EQ(u().HIGH_SCORE, 12);
        EXPECT_EQ(u().HIGH_SCORETWO, 40);
        EXPECT_EQ(u().AD_COUNT, c.adCountAfter);
    }
}

TEST_F(ResultsScene, ShowsTheNumbersAndTheModeButtonOfTheCurrentMode) {
    struct Case {
        int mode;
        std::string best, score, visibleMode, hiddenMode;
    };
    const std::vector<Case> cases = {
        {0, "12", "3", "mode0.png", "mode1.png"},
        {1, "40", "7", "mode1.png", "mode0.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        engine_->store().setInt("HIGHSCORE", 12);
        engine_->store().setInt("HIGHSCORETWO", 40);
        u().GAME_STATE = c.mode;
        u().SCORE = 3;
        u().SCORETWO = 7;
        showResults();
        EXPECT_EQ(label(0)->string(), "HIGH SCORE");
        EXPECT_EQ(label(2)->string(), "SCORE");
        EXPECT_EQ(bestText(), c.best);
        EXPECT_EQ(scoreText(), c.score);
        EXPECT_TRUE(item(c.visibleMode)->visible());
        EXPECT_FALSE(item(c.hiddenMode)->visible());
    }
}

TEST_F(ResultsScene, AModeOtherThanZeroOrOneShowsNoLabelsAndTheModeButtonDoesNothing) {
    u().GAME_STATE = 2;
    showResults();
    EXPECT_EQ(label(0), nullptr);
    events.clear();
    tap("mode0.png");
    EXPECT_EQ(u().GAME_STATE, 2);
    EXPECT_TRUE(said().empty());
}

TEST_F(ResultsScene, LabelsAndTheSquareSlideInFromBeyondTheEdgesAndTheColumnStacksWithoutOverlap) {
    u().SCORE = 3;
    engine_->store().setInt("HIGHSCORE", 12);
    GameOver* layer = showResults(0);
    ASSERT_NE(layer, nullptr);
    const float W = 750.0f;
    const float H = 1334.0f;
    // Before the first frame: the best score beyond the right edge, the last score beyond the left.
    EXPECT_GT(label(0)->boundingBox().origin.x, W);
    EXPECT_GT(label(1)->boundingBox().origin.x, W);
    EXPECT_LT(label(2)->boundingBox().origin.x + label(2)->boundingBox().size.width, 0.0f);
    EXPECT_LT(label(3)->boundingBox().origin.x + label(3)->boundingBox().size.width, 0.0f);
    EXPECT_GT(item("square.png")->boundingBox().origin.x, W);

    tick(30);  // the 0.5 s slides are done
    EXPECT_FLOAT_EQ(label(0)->position().x, 500.0f);
    EXPECT_FLOAT_EQ(label(1)->position().x, 500.0f);
    EXPECT_FLOAT_EQ(label(1)->position().y, H - 140);
    EXPECT_NEAR(label(2)->position().x, 214.2857f, 1e-3);
    EXPECT_NEAR(label(3)->position().x, 214.2857f, 1e-3);
    EXPECT_FLOAT_EQ(label(0)->position().y, label(2)->position().y);
    // The titles sit above their numbers, everything inside the screen.
    for (int i = 0; i < 4; ++i) {
        const engine::Rect box = label(i)->boundingBox();
        EXPECT_GE(box.origin.x, 0.0f) << i;
        EXPECT_LE(box.origin.x + box.size.width, W) << i;
        EXPECT_LE(box.origin.y + box.size.height, H) << i;
    }
    EXPECT_GT(label(0)->boundingBox().origin.y,
              label(1)->boundingBox().origin.y + label(1)->boundingBox().size.height);

    engine::MenuItemImage* square = item("square.png");
    EXPECT_FLOAT_EQ(square->position().x, W - 352.0f / 5);
    EXPECT_FLOAT_EQ(square->position().y, H - 352.0f / 5);

    // The column from the bottom, centred, each 1.15 button heights above the one below.
    const std::vector<std::string> column = {"freelife.png", "tryagain.png", "mode0.png",
                                             "scores.png",   "share.png",    "rate.png"};
    EXPECT_FLOAT_EQ(item("tryagain.png")->position().y, H / 2.4f);
    for (std::size_t i = 0; i < column.size(); ++i) {
        engine::MenuItemImage* b = item(column[i]);
        EXPECT_FLOAT_EQ(b->position().x, W / 2) << column[i];
        if (i == 0) continue;
        engine::MenuItemImage* below = item(column[i - 1]);
        EXPECT_NEAR(b->position().y - below->position().y, 1.15 * 88, 1e-3) << column[i];
        EXPECT_GT(b->boundingBox().origin.y,
                  below->boundingBox().origin.y + below->boundingBox().size.height);
    }
    EXPECT_EQ(item("mode1.png")->position(), item("mode0.png")->position());
    // The column ends below the numbers.
    const engine::Rect top = item("rate.png")->boundingBox();
    EXPECT_LT(top.origin.y + top.size.height, label(1)->boundingBox().origin.y);
}

// From 3:4 to 9:21, with numbers up to five digits, the four labels, the square button at the
// top of its pulse and the visible buttons each keep their own place on the screen, after the
// slides and again after the mode button has put the other mode's numbers up. Every button, the
// square at the bottom of its pulse too, is a finger-sized target: at least 88 units (44 points
// on a 750 x 1334 phone) high. A tap on the "HIGH SCORE" title reaches no button.
TEST_F(ResultsScene, EveryPortraitScreenKeepsTheLabelsTheSquareAndTheColumnApart) {
    const engine::Size screens[] = {{1536, 2048}, {768, 1024},  {1200, 1920}, {750, 1334},
                                    {1080, 1920}, {1080, 2160}, {1080, 2340}, {1080, 2400},
                                    {1080, 2520}, {720, 1680}};
    struct Scores {
        int best, last, bestTwo, lastTwo;
    };
    const Scores scores[] = {{1234, 12, 99999, 99999}, {99999, 99999, 7, 0}};
    for (const engine::Size& screen : screens) {
        for (const Scores& sc : scores) {
            SCOPED_TRACE(std::to_string(int(screen.width)) + "x" +
                         std::to_string(int(screen.height)) + ", best " + std::to_string(sc.best) +
                         ", last " + std::to_string(sc.last));
            start(screen);
            engine_->store().setInt("HIGHSCORE", sc.best);
            engine_->store().setInt("HIGHSCORETWO", sc.bestTwo);
            u().SCORE = sc.last;
            u().SCORETWO = sc.lastTwo;
            showResults(31);  // the slides are done
            const engine::Size visible = engine_->director().visibleSize();

            auto expectApart = [&](const char* when) {
                SCOPED_TRACE(when);
                std::vector<std::pair<std::string, engine::Rect>> boxes;
                for (std::size_t i = 0; i < 4; ++i)
                    boxes.push_back({"label " + label(i)->string(), label(i)->boundingBox()});
                for (const char* b : {"freelife.png", "tryagain.png", "mode0.png", "mode1.png",
                                      "scores.png", "share.png", "rate.png"}) {
                    if (!item(b)->visible()) continue;
                    boxes.push_back({b, item(b)->boundingBox()});
                    EXPECT_GE(item(b)->boundingBox().size.height, 88.0f) << b;
                }
                // The square at the largest scale of its pulse, and tall enough at the smallest.
                engine::MenuItemImage* square = item("square.png");
                const engine::Size sq = square->contentSize();
                EXPECT_GE(sq.height * 0.25f, 88.0f);
                EXPECT_GE(sq.width * 0.25f, 88.0f);
                const float big = 0.27f;
                boxes.push_back({"square",
                                 {{square->position().x - sq.width * big / 2,
                                   square->position().y - sq.height * big / 2},
                                  {sq.width * big, sq.height * big}}});
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    const engine::Rect& a = boxes[i].second;
                    EXPECT_GE(a.origin.x, 0.0f) << boxes[i].first;
                    EXPECT_GE(a.origin.y, 0.0f) << boxes[i].first;
                    EXPECT_LE(a.origin.x + a.size.width, visible.width) << boxes[i].first;
                    EXPECT_LE(a.origin.y + a.size.height, visible.height) << boxes[i].first;
                    for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                        const engine::Rect& b = boxes[j].second;
                        const bool apart = a.origin.x + a.size.width <= b.origin.x ||
                                           b.origin.x + b.size.width <= a.origin.x ||
                                           a.origin.y + a.size.height <= b.origin.y ||
                                           b.origin.y + b.size.height <= a.origin.y;
                        EXPECT_TRUE(apart) << boxes[i].first << " and " << boxes[j].first;
                    }
                }
                // The two numbers read as two: a clear gap between them.
                const engine::Rect last = label(3)->boundingBox();
                const engine::Rect best = label(1)->boundingBox();
                EXPECT_GE(best.origin.x - (last.origin.x + last.size.width), 15.0f);
            };
            expectApart("after the slides");

            // Both ends of the "HIGH SCORE" title.
            const engine::Rect title = label(0)->boundingBox();
            for (float x : {title.origin.x + 2.0f, title.origin.x + title.size.width - 2.0f}) {
                events.clear();
                tapAt({x, title.origin.y + title.size.height / 2});
                EXPECT_TRUE(said().empty()) << "a tap on the title at x " << x;
            }

            tap("mode0.png");
            ASSERT_EQ(u().GAME_STATE, 1);
            EXPECT_EQ(bestText(), std::to_string(sc.bestTwo));
            EXPECT_EQ(scoreText(), std::to_string(sc.lastTwo));
            expectApart("after the mode button");
        }
    }
}

TEST_F(ResultsScene, TheSquareButtonPulsesBetweenItsTwoScales) {
    showResults(0);
    engine::MenuItemImage* square = item("square.png");
    EXPECT_FLOAT_EQ(square->scaleX(), 0.25f);
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int f = 0; f < 200; ++f) {
        tick();
        lowest = std::min(lowest, square->scaleX());
        highest = std::max(highest, square->scaleX());
    }
    EXPECT_NEAR(lowest, 0.25f, 1e-4);
    EXPECT_NEAR(highest, 0.27f, 1e-4);
}

TEST_F(ResultsScene, TheDemonstrationBallShowsTheLostBallsColourButKeepsBluesTag) {
    const std::vector<std::pair<int, std::string>> cases = {
        {8, "green.png"}, {9, "red.png"},     {10, "orange.png"}, {11, "gray.png"},
        {12, "blue.png"}, {13, "yellow.png"}, {14, "purple.png"}, {0, "blue.png"},
        {7, "blue.png"},  {15, "blue.png"},   {-9, "blue.png"},
    };
    for (const auto& [ballTag, texture] : cases) {
        SCOPED_TRACE("BALL_TAG " + std::to_string(ballTag));
        u().BALL_TAG = ballTag;
        showResults(0);
        engine::Sprite* ball = demoBall();
        ASSERT_NE(ball, nullptr);
        EXPECT_EQ(ball->texture(), texture);
        EXPECT_EQ(ball->tag(), 0);
    }
}

TEST_F(ResultsScene, TheDemonstrationRunsWithTheResultsSettings) {
    showResults(0);
    engine::Sprite* ball = demoBall();
    ASSERT_NE(ball, nullptr);
    auto shadows = nodes([](const engine::Node& n) {
        auto* s = dynamic_cast<const engine::Sprite*>(&n);
        return s != nullptr && s->texture() == "shadow.png";
    });
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_FLOAT_EQ(shadows[0]->scaleX(), 0.01f);
    // The ball falls, bounces at the capped 800 units/s and, under the stronger pull, rises
    // about 800^2 / (2 * 2600) = 123 units: it never gets back to its starting height.
    const float start = ball->position().y;
    float lowest = start;
    float highestAfterBounce = -1e9f;
    bool bounced = false;
    for (int f = 0; f < 300; ++f) {
        tick();
        const float y = ball->position().y;
        if (y < lowest) lowest = y;
        if (ball->physicsBody()->velocity().y > 0) bounced = true;
        if (bounced) highestAfterBounce = std::max(highestAfterBounce, y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_LT(lowest, 260.0f);
    EXPECT_GT(highestAfterBounce - lowest, 80.0f);
    EXPECT_LT(highestAfterBounce - lowest, 160.0f);
    EXPECT_LE(std::abs(ball->physicsBody()->velocity().y), 800.0f + 1.0f);
}

TEST_F(ResultsScene, ButtonsPlayTheirSoundAndSendTheirMessageInOrder) {
    struct Case {
        std::string button;
        int mode;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"scores.png", 0, {"sound point1.mp3", "host ShowLeaderboard"}},
        {"rate.png", 0, {"sound point1.mp3", "host LoadRate"}},
        {"square.png", 0, {"sound point1.mp3", "host LoadSquare"}},
        // Share sends first, and shares the last score of the current mode.
        {"share.png", 0, {"host LoadShare {\"score\":\"3\"}", "sound point1.mp3"}},
        {"share.png", 1, {"host LoadShare {\"score\":\"7\"}", "sound point1.mp3"}},
        {"freelife.png", 0, {"sound point1.mp3", "host ShowVideoAd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button + " in mode " + std::to_string(c.mode));
        u() = Universal{};
        u().GAME_STATE = c.mode;
        u().SCORE = 3;
        u().SCORETWO = 7;
        showResults(31);  // the square has come to rest
        events.clear();
        tap(c.button);
        EXPECT_EQ(said(), c.expected);
        EXPECT_EQ(engine_->director().stackNames().back(), "GameOver");
    }
}

TEST_F(ResultsScene, FreeLifePressedTwiceAsksTwiceAndKeepsBothFlags) {
    showResults(2);
    events.clear();
    tap("freelife.png");
    tap("freelife.png");
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"ShowVideoAd", "ShowVideoAd"}));
    EXPECT_TRUE(u().REWARD_PRESSED);
    EXPECT_TRUE(u().REWARD_USED);
    EXPECT_TRUE(item("freelife.png")->visible());
    EXPECT_EQ(engine_->director().stackNames().back(), "GameOver");
}

TEST_F(ResultsScene, AGamePlayedOnAFreeLifeOffersNoSecondOne) {
    u().REWARD_PRESSED = true;
    showResults();
    auto menus = nodes([](const engine::Node& n) { return dynamic_cast<const engine::Menu*>(&n); });
    ASSERT_EQ(menus.size(), 1u);
    std::vector<std::string> textures;
    for (const auto& c : menus[0]->children()) {
        textures.push_back(static_cast<engine::MenuItemImage*>(c.get())->normalImage());
    }
    EXPECT_EQ(textures,
              (std::vector<std::string>{"tryagain.png", "scores.png", "rate.png", "share.png",
                                        "mode0.png", "mode1.png", "square.png"}));
}

TEST_F(ResultsScene, TheModeButtonTwiceBringsBackTheFirstModeAndNumbers) {
    engine_->store().setInt("HIGHSCORE", 12);
    engine_->store().setInt("HIGHSCORETWO", 40);
    u().SCORE = 3;
    u().SCORETWO = 7;
    showResults(2);
    const auto storeBefore = engine_->store().values();
    events.clear();

    tap("mode0.png");
    EXPECT_EQ(u().GAME_STATE, 1);
    EXPECT_EQ(bestText(), "40");
    EXPECT_EQ(scoreText(), "7");
    EXPECT_FALSE(item("mode0.png")->visible());
    EXPECT_TRUE(item("mode1.png")->visible());

    tap("mode1.png");
    EXPECT_EQ(u().GAME_STATE, 0);
    EXPECT_EQ(bestText(), "12");
    EXPECT_EQ(scoreText(), "3");
    EXPECT_TRUE(item("mode0.png")->visible());
    EXPECT_FALSE(item("mode1.png")->visible());

    // One sound per switch, nothing saved or submitted again; the titles stay.
    EXPECT_EQ(said(), (std::vector<std::string>{"sound point1.mp3", "sound point2.mp3"}));
    EXPECT_EQ(engine_->store().values(), storeBefore);
    EXPECT_EQ(label(0)->string(), "HIGH SCORE");
    EXPECT_EQ(label(2)->string(), "SCORE");
}

TEST_F(ResultsScene, TryAgainStartsANewGameAndTheResultsSceneIsReleased) {
    showResults(2);
    ASSERT_EQ(engine_->director().liveScenes(), 2);  // the title and the results scene
    events.clear();
    tap("tryagain.png");
    EXPECT_EQ(said(), (std::vector<std::string>{"host GameScreenCalled", "push GameScene"}));
    EXPECT_EQ(engine_->director().stackNames().back(), "GameScene");
    EXPECT_EQ(results(), nullptr);
    EXPECT_EQ(engine_->director().liveScenes(), 2);  // the title and the new game
}

}  // namespace
