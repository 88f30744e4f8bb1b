// Start-up, the title scene in-process, and the JSON form of host messages.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/dump.h"
#include "engine/scene_graph/label.h"
#include "game/host_messages.h"
#include "game/universal.h"
#include "tests/game/game_env.h"

using game_test::Game;

namespace {

TEST(StartUp, RunsTheTitleSceneFirstWithTheViewAndTheShapes) {
    // Attributes unlike both the struct's defaults and the application's choice, so that only
    // the application's start-up can give the values checked below.
    engine::View::setGLContextAttrs(engine::GLContextAttrs{1, 2, 3, 4, 5, 6});
    Game g;
    ASSERT_TRUE(g.launched);
    EXPECT_EQ(g.director().stackNames(), std::vector<std::string>{"IntroScene"});
    ASSERT_NE(g.director().openGLView(), nullptr);
    EXPECT_EQ(g.director().openGLView()->name(), "tiltorbit");
    EXPECT_FALSE(g.director().displayStats());
    EXPECT_FLOAT_EQ(g.director().visibleSize().height, 1334.0f);
    const engine::GLContextAttrs attrs = engine::View::glContextAttrs();
    EXPECT_EQ(std::vector<int>({attrs.redBits, attrs.greenBits, attrs.blueBits, attrs.alphaBits,
                                attrs.depthBits, attrs.stencilBits}),
              std::vector<int>({8, 8, 8, 8, 24, 8}));
    const auto names = g.engine().shapes().names();
    for (int k = 1; k <= 7; ++k) {
        EXPECT_NE(std::find(names.begin(), names.end(), colours::sideBodyName(k)), names.end());
    }
    const auto logs = g.names("log");
    EXPECT_NE(std::find(logs.begin(), logs.end(), "main: nativeStartupHook"), logs.end());
}

// The ball's height serves as the clock. It must be the same after 20 ticks in the background and
// lower two ticks after the return, which works because the ball is still falling five ticks into
// the game.
TEST(StartUp, BackgroundFreezesThePlaySceneAndForegroundResumesIt) {
    Game g;
    GameScene* s = g.startGame();
    g.ticks(5);
    const float y = GameSceneTestAccess::ball(*s)->position().y;
    engine::InputEvent bg;
    bg.type = engine::InputEvent::Type::Background;
    g.ticks(20, {bg});
    EXPECT_FALSE(g.director().isAnimating());
    EXPECT_FLOAT_EQ(GameSceneTestAccess::ball(*s)->position().y, y);
    engine::InputEvent fg;
    fg.type = engine::InputEvent::Type::Foreground;
    g.ticks(2, {fg});
    EXPECT_TRUE(g.director().isAnimating());
    EXPECT_LT(GameSceneTestAccess::ball(*s)->position().y, y);
}

TEST(StartUp, TheDumpNamesEverySharedMember) {
    Game g;
    g.universal().SCORETWO = 7;
    const nlohmann::json u = engine::dumpEngine(g.engine())["universal"];
    for (const char* name :
         {"TOUCH_LOCK", "SCORE", "HIGH_SCORE", "GAMESPLAYED", "BALL_TAG", "GAME_OVER", "GAME_STATE",
          "SCORETWO", "HIGH_SCORETWO", "AD_COUNT", "REWARD_USED", "REWARD_PRESSED"}) {
        EXPECT_TRUE(u.contains(name)) << name;
    }
    EXPECT_EQ(u.size(), 12u);
    EXPECT_EQ(u["SCORETWO"], 7);
}

TEST(Title, BuildingReadsTheRecordsAndAlwaysStartsInTheFirstMode) {
    Game g;
    g.engine().store().setInt("HIGHSCORE", 12);
    g.engine().store().setInt("HIGHSCORETWO", 40);
    g.engine().store().setInt("GAMESPLAYED", 3);
    g.universal().GAME_STATE = 1;
    auto scene = IntroScene::createScene(g.engine(), g.state());
    EXPECT_EQ(g.universal().GAME_STATE, 0);
    EXPECT_EQ(g.universal().HIGH_SCORE, 12);
    EXPECT_EQ(g.universal().HIGH_SCORETWO, 40);
    EXPECT_EQ(g.universal().GAMESPLAYED, 3);
    auto* layer = game_test::layerOf<IntroScene>(scene.get());
    ASSERT_NE(layer, nullptr);
    bool found = false;
    for (const auto& child : layer->children()) {
        if (auto* label = dynamic_cast<engine::Label*>(child.get())) {
            found = found || label->string() == "Best: 12";
        }
    }
    EXPECT_TRUE(found);
}

TEST(Title, ATapStartsAGameWithBothScoresZero) {
    Game g;
    g.universal().SCORE = 9;
    g.universal().SCORETWO = 9;
    g.clearEvents();
    g.tap({100.0f, 1200.0f});
    EXPECT_EQ(g.director().stackNames(), (std::vector<std::string>{"IntroScene", "GameScene"}));
    EXPECT_EQ(g.universal().SCORE, 0);
    EXPECT_EQ(g.universal().SCORETWO, 0);
    EXPECT_EQ(g.names("host"),
              (std::vector<std::string>{R"({"calling_method_name":"GameScreenCalled"})",
                                        R"({"calling_method_name":"gameSceneAnalytics"})"}));
    // Further taps reach the play scene, which turns the heptagon.
    g.tap({100.0f, 1200.0f});
    EXPECT_EQ(g.director().stackNames().size(), 2u);
}

// No parameters and empty parameters are different messages: nullopt leaves the params key out,
// while an empty set writes it as {}. Numbers travel as strings, so 12 appears as "12" in quotes.
TEST(HostMessages, CompactJsonWithStringParametersOnlyWhenGiven) {
    EXPECT_EQ(hostMessageJson("LoadRate", std::nullopt), R"({"calling_method_name":"LoadRate"})");
    EXPECT_EQ(hostMessageJson("SubmitScore", HostParams{{"high", hostInt(12)}}),
              R"({"calling_method_name":"SubmitScore","calling_method_params":{"high":"12"}})");
    EXPECT_EQ(hostMessageJson("LoadShare", HostParams{}),
              R"({"calling_method_name":"LoadShare","calling_method_params":{}})");
    EXPECT_EQ(hostInt(-3), "-3");
    // The name passed in is a, a quote and b; the quote must be escaped for the message to remain
    // valid JSON.
    EXPECT_EQ(hostMessageJson("a\"b", std::nullopt), R"({"calling_method_name":"a\"b"})");
}

}  // namespace
