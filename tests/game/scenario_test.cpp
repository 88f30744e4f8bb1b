// The game through the real binary, headless: the title's best score, starting a game, ending
// the run with a key, the first landings without a tap, and scripted taps that keep scoring.
#include "tests/support/scenario.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

using nlohmann::json;

namespace {

constexpr float kSide = 360.0f / 7.0f;

std::vector<json> named(const scenario::Result& r, const std::string& event) {
    return r.events(event);
}

// The frame of each sound whose file starts with "point".
std::vector<int> pointFrames(const scenario::Result& r) {
    std::vector<int> frames;
    for (const json& e : r.events("sound")) {
        if (e.value("file", "").rfind("point", 0) == 0) frames.push_back(e.value("frame", -1));
    }
    return frames;
}

TEST(TitleScenario, ShowsTheSavedBestScoreOfTheFirstMode) {
    struct Case {
        const char* name;
        const char* storeText;  // null: no file
        const char* label;
    };
    const Case cases[] = {
        {"fresh store", nullptr, "Best: 0"},
        {"seeded store", R"({"HIGHSCORE":12,"HIGHSCORETWO":40})", "Best: 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scenario::TempFolder folder;
        const std::string store = folder.file("store.json");
        if (c.storeText) std::ofstream(store) << c.storeText;
        scenario::RunDef def;
        def.frames = 10;
        def.extraArgs = {"--store", store};
        const scenario::Result r = scenario::run(def);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_EQ(r.dump["scene"]["layer"], "IntroScene");
        EXPECT_EQ(scenario::nodesWithText(r.dump, c.label).size(), 1u);
        EXPECT_EQ(r.dump["universal"]["GAME_STATE"], 0);
    }
}

TEST(TitleScenario, ATapPushesTheGameAndSendsItsMessagesInOrder) {
    scenario::RunDef def;
    def.script = "5 tap 375 667\n";
    def.frames = 8;
    const scenario::Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // The play scene is built (and says so) before it is pushed; the analytics come after.
    std::vector<std::string> order;
    for (const json& e : r.trace) {
        if (e["event"] == "push") order.push_back("push " + e.value("scene", ""));
        if (e["event"] == "host") {
            order.push_back("host " +
                            json::parse(e.value("json", "{}")).value("calling_method_name", ""));
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"push IntroScene", "host GameScreenCalled",
                                               "push GameScene", "host gameSceneAnalytics"}));
    EXPECT_EQ(r.dump["stack"], json({"IntroScene", "GameScene"}));
    EXPECT_EQ(r.dump["universal"]["SCORE"], 0);
    EXPECT_EQ(r.dump["universal"]["SCORETWO"], 0);
}

TEST(TitleScenario, ReleasingAKeyEndsTheRunFromTheTitleAndThePlayScene) {
    const char* scripts[] = {"20 key\n", "5 tap 375 667\n20 key\n"};
    for (const char* script : scripts) {
        SCOPED_TRACE(script);
        scenario::RunDef def;
        def.script = script;
        def.frames = 300;
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        const auto exits = named(r, "exit");
        ASSERT_EQ(exits.size(), 1u);
        EXPECT_EQ(exits[0]["frame"], 20);
        EXPECT_EQ(r.trace.back()["event"], "exit");
    }
}

TEST(PlayScenario, WithoutTapsTheFirstLandingScoresAndTheNextLoses) {
    scenario::TempFolder folder;
    scenario::RunDef def;
    def.script = "0 tap 375 667\n";
    def.frames = 400;
    def.extraArgs = {"--store", folder.file("store.json")};
    const scenario::Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    EXPECT_EQ(r.sounds().front(), "point1.mp3");
    EXPECT_EQ(pointFrames(r).size(), 1u);
    // From the first point on: the best score saved and flushed, then the results, then the sound.
    std::vector<std::string> after;
    bool scored = false;
    for (const json& e : r.trace) {
        const std::string ev = e["event"];
        if (ev == "sound" && e["file"] == "point1.mp3") scored = true;
        if (!scored) continue;
        // The results scene's own bookkeeping (it counts the game) is left out.
        if (ev == "store_set" && e["key"] == "GAMESPLAYED") continue;
        if (ev == "store_set") {
            after.push_back("set " + e.value("key", "") + " " +
                            std::to_string(e.value("value", 0)));
        }
        if (ev == "store_flush" && after.back() != "flush") after.push_back("flush");
        if (ev == "push") after.push_back("push " + e.value("scene", ""));
        if (ev == "sound") after.push_back("sound " + e.value("file", ""));
        if (ev == "sound" && e["file"] == "loss.mp3") break;
    }
    EXPECT_EQ(after, (std::vector<std::string>{"sound point1.mp3", "set HIGHSCORE 1", "flush",
                                               "push GameOver", "sound loss.mp3"}));
    const auto sounds = r.sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "loss.mp3"), 1);
    EXPECT_EQ(r.dump["universal"]["HIGH_SCORE"], 1);
    EXPECT_EQ(r.dump["universal"]["GAME_OVER"], true);
    const json saved = json::parse(scenario::readFile(folder.file("store.json")));
    EXPECT_EQ(saved["HIGHSCORE"], 1);
}

// The play scene's ball and first side in a dump, or null.
json findTagged(const json& dump, const std::string& texture, int tag) {
    const auto nodes = scenario::findNodes(dump, [&](const json& n) {
        return n.value("texture", "") == texture && n.value("tag", -1) == tag;
    });
    return nodes.empty() ? json() : nodes.front();
}

int ballTagOfTexture(const std::string& texture) {
    const char* textures[] = {"green.png", "red.png",    "orange.png", "gray.png",
                              "blue.png",  "yellow.png", "purple.png"};
    for (int i = 0; i < 7; ++i) {
        if (texture == textures[i]) return 8 + i;
    }
    return 0;
}

// After each point the test reads the ball's new colour and the heptagon's angle from a dump
// and taps (mode 0: one side counter-clockwise per tap) until that colour's side is at the
// bottom, well before the ball comes down again.
TEST(PlayScenario, TapsAtTheRightFramesKeepScoring) {
    std::string script = "0 tap 375 667\n";
    int points = 0;
    for (int round = 0; round < 4; ++round) {
        scenario::RunDef def;
        def.script = script;
        def.frames = 1200;
        const scenario::Result r = scenario::run(def);
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        const std::vector<int> frames = pointFrames(r);
        ASSERT_GT(static_cast<int>(frames.size()), points) << "round " << round << "\n" << script;
        points = static_cast<int>(frames.size());
        if (round == 3) break;

        // Look at the scene a few frames after the latest point.
        const int hitFrame = frames.back();
        scenario::RunDef look = def;
        look.frames = hitFrame + 4;
        const scenario::Result seen = scenario::run(look);
        ASSERT_EQ(seen.dump["scene"]["layer"], "GameScene");
        json ball;
        for (const json& n : scenario::findNodes(seen.dump, [](const json& n) {
                 return n.contains("body") && n["body"].value("dynamic", false);
             })) {
            ball = n;
        }
        ASSERT_FALSE(ball.is_null());
        const int target = ballTagOfTexture(ball.value("texture", "")) - 7;
        ASSERT_GE(target, 1);
        const json side = findTagged(seen.dump, "heptagon.png", 1);
        ASSERT_FALSE(side.is_null());
        const int turned = static_cast<int>(std::lround(-side.value("rotation", 0.0) / kSide));
        const int bottom = ((turned % 7) + 7) % 7 + 1;
        const int taps = ((target - bottom) % 7 + 7) % 7;
        for (int t = 0; t < taps; ++t) {
            script += std::to_string(hitFrame + 6 + 8 * t) + " tap 375 1000\n";
        }
    }
    EXPECT_GE(points, 4) << "the first landing plus three scored by scripted taps";
}

}  // namespace
