// The long-run check: the built-in player plays many games headless, in this process, while the
// game's rules are checked after every frame; it must not lose by accident; and two runs of the
// binary with the same seed write the same trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/physics/physics_body.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"
#include "tests/longrun/game_session.h"
#include "tests/support/scenario.h"
#include "tools/heptagon_geometry.h"

namespace {

std::string describe(const longrun::InvariantChecker& c) {
    std::string s = std::to_string(c.failures()) + " broken rules";
    for (const std::string& line : c.firstFailures()) s += "\n  " + line;
    return s;
}

// The accidental losses among the games the player still keeps (its last ones).
std::string describe(const player::Autoplayer& p) {
    std::string s;
    for (const player::GameRecord& g : p.recentGames())
        if (!g.onPurpose)
            s += "\n  lost by accident at frame " + std::to_string(g.lossFrame) + " with score " +
                 std::to_string(g.score) + ", ball " + g.ballTexture + " at y " +
                 std::to_string(g.ballY) + ", side " + std::to_string(g.bottomSide) +
                 " at the bottom";
    return s;
}

player::AutoplayDef quiet(int mode) {
    player::AutoplayDef def;
    def.mode = mode;
    def.report = [](const std::string&) {};
    return def;
}

int accidentalLosses(const player::Autoplayer& p) {
    return p.totals().accidental();
}

TEST(HostMessageShape, OnlyTheDocumentedObjectPasses) {
    struct Case {
        const char* json;
        bool valid;
    };
    const Case cases[] = {
        {R"({"calling_method_name":"GameScreenCalled"})", true},
        {R"({"calling_method_name":"SubmitScore","calling_method_params":{"high":"12"}})", true},
        {R"({"calling_method_name":"SubmitScore","calling_method_params":{"high":12}})", false},
        {R"({"calling_method_name":"LoadShare","calling_method_params":[]})", false},
        {R"({"calling_method_name":"GameScreenCalled","extra":"x"})", false},
        {R"({"calling_method_name":""})", false},
        {R"({"calling_method_name":7})", false},
        {R"({ "calling_method_name": "GameScreenCalled" })", false},
        {R"(["calling_method_name"])", false},
        {R"({"calling_method_name":"GameScreenCalled")", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(longrun::InvariantChecker::validHostMessage(c.json, why), c.valid) << c.json;
    }
}

using SeedMode = std::tuple<unsigned, int>;

// Many short games (the player gives each up at a few points): every rule holds in every frame.
void playManyGames(unsigned seed, int mode, int games) {
    auto def = quiet(mode);
    def.loseAtScore = 12;
    def.thinkFrames = 10;
    longrun::GameSession s(seed, def);
    while (s.player().gamesPlayed() < games && s.frames() < 2000 * games) s.frame();

    const longrun::InvariantChecker& c = s.checker();
    EXPECT_EQ(c.failures(), 0) << describe(c);
    ASSERT_EQ(s.player().gamesPlayed(), games);
    EXPECT_EQ(c.gamesLost(), games);
    EXPECT_EQ(accidentalLosses(s.player()), 0) << describe(s.player());
    // Each game the player did not give up at once scored its points.
    EXPECT_GE(c.pointsSeen(), (games - 1) * def.loseAtScore);
    EXPECT_GT(c.hostMessages(), 3 * games);
}

class ManyGames : public ::testing::TestWithParam<SeedMode> {};

TEST_P(ManyGames, EveryFrameKeepsTheRules) {
    const auto [seed, mode] = GetParam();
    playManyGames(seed, mode, 100);
}

// Seeds nobody has played before, new on every run (from the clock), so the rules are checked
// beyond the fixed seeds too. TILT_LONGRUN_SEEDS="12,34" replays given seeds; a failure names
// its seed. A set variable that names no seed, or anything but numbers, is an error: the test
// would otherwise pass having played nothing.
std::vector<unsigned> freshSeeds(std::string& error) {
    std::vector<unsigned> seeds;
    if (const char* given = std::getenv("TILT_LONGRUN_SEEDS")) {
        std::stringstream in(given);
        for (std::string item; std::getline(in, item, ',');) {
            if (item.empty() || item.size() > 9 ||
                item.find_first_not_of("0123456789") != std::string::npos) {
                error = "TILT_LONGRUN_SEEDS=\"" + std::string(given) +
                        "\": give seeds as numbers separated by commas (\"12,34\"), or unset it";
                return {};
            }
            seeds.push_back(static_cast<unsigned>(std::stoul(item)));
        }
        if (seeds.empty())
            error =
                "TILT_LONGRUN_SEEDS is set but names no seed: give seeds (\"12,34\") or unset it";
        return seeds;
    }
    std::seed_seq clock{
        static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())};
    seeds.resize(3);
    clock.generate(seeds.begin(), seeds.end());
    return seeds;
}

TEST(FreshSeeds, EveryFrameKeepsTheRules) {
    std::string error;
    const std::vector<unsigned> seeds = freshSeeds(error);
    ASSERT_TRUE(error.empty()) << error;
    for (unsigned seed : seeds) {
        for (int mode : {0, 1}) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", mode " + std::to_string(mode) +
                         " (replay with TILT_LONGRUN_SEEDS=" + std::to_string(seed) + ")");
            std::printf("fresh seed %u, mode %d\n", seed, mode);
            playManyGames(seed, mode, 50);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ManyGames,
                         ::testing::Combine(::testing::Values(1u, 2u, 3u),
                                            ::testing::Values(0, 1)));

// A whole game of ten minutes of game time in the wanted mode, with no loss.
class TenMinutes : public ::testing::TestWithParam<SeedMode> {};

TEST_P(TenMinutes, ThePlayerKeepsScoring) {
    const auto [seed, mode] = GetParam();
    longrun::GameSession s(seed, quiet(mode));
    constexpr int kFrames = 36000;
    // Mode 1 first loses its mode-0 game on purpose and switches; give it that time too.
    const int limit = kFrames + (mode == 1 ? 600 : 100);
    while (s.frames() < limit && accidentalLosses(s.player()) == 0) s.frame();

    EXPECT_EQ(s.checker().failures(), 0) << describe(s.checker());
    EXPECT_EQ(accidentalLosses(s.player()), 0) << describe(s.player());
    EXPECT_GE(s.checker().pointsSeen(), 450);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TenMinutes,
                         ::testing::Combine(::testing::Range(1u, 11u), ::testing::Values(0, 1)));

// Three minutes of mode 1 (turns both ways): after every hit the ball rises well clear of the
// upper sides, and it never leaves the ring's hole.
TEST(BallInside, TheBallStaysWellInsideTheHeptagon) {
    longrun::GameSession s(4, quiet(1));
    double highest = -1e9;  // the ball's drawn top, above the heptagon's centre
    double farthest = 0.0;  // its centre's distance from the heptagon's centre
    int framesSeen = 0;
    while (s.frames() < 3 * 60 * 60) {
        s.frame();
        const engine::Scene* scene = s.engine().director().runningScene();
        if (scene == nullptr || scene->children().empty()) continue;
        const engine::Node& layer = *scene->children().front();
        if (layer.name() != "GameScene") continue;
        const engine::Node* ball = nullptr;
        const engine::Node* heptagon = nullptr;
        for (const auto& child : layer.children()) {
            const auto* sprite = dynamic_cast<const engine::Sprite*>(child.get());
            if (sprite == nullptr) continue;
            if (sprite->physicsBody() != nullptr && sprite->physicsBody()->isDynamic())
                ball = sprite;
            if (sprite->texture() == "heptagon.png" && sprite->visible()) heptagon = sprite;
        }
        if (ball == nullptr || heptagon == nullptr) continue;
        const engine::Vec2 b = ball->position();
        const engine::Vec2 c = heptagon->position();
        highest = std::max(highest, double(b.y - c.y) + 30.0);
        farthest = std::max(farthest, std::hypot(double(b.x - c.x), double(b.y - c.y)));
        ++framesSeen;
    }
    EXPECT_EQ(accidentalLosses(s.player()), 0) << describe(s.player());
    EXPECT_GT(framesSeen, 9000);
    // A hit at 850 units/s under gravity 1500 lifts the ball about 240 units from the bottom
    // side: its top stays 100 units or more under the nearest upper side.
    EXPECT_LT(highest, assets::kInnerApothem - 100.0);
    EXPECT_LT(farthest, assets::innerVertexRadius());
}

// Two hours of mode 0: every turn goes the same way, so the heptagon's angle keeps growing.
TEST(TwoHours, ModeZeroKeepsScoring) {
    longrun::GameSession s(1, quiet(0));
    constexpr int kFrames = 2 * 60 * 60 * 60;
    while (s.frames() < kFrames && accidentalLosses(s.player()) == 0) s.frame();
    EXPECT_EQ(s.checker().failures(), 0) << describe(s.checker());
    EXPECT_EQ(accidentalLosses(s.player()), 0) << describe(s.player());
    EXPECT_GE(s.checker().pointsSeen(), 6000);
}

TEST(SameSeed, TwoAutoplayedRunsWriteTheSameTrace) {
    scenario::RunDef def;
    def.seed = 7;
    def.frames = 6000;
    def.extraArgs = {"--autoplay", "--autoplay-mode", "1"};
    const scenario::Result a = scenario::run(def);
    const scenario::Result b = scenario::run(def);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    ASSERT_EQ(b.exitCode, 0) << b.stderrText;
    // The player went through a few games, so the trace holds play, losses and results.
    EXPECT_GE(a.pushes().size(), 4u);
    ASSERT_EQ(a.trace.size(), b.trace.size());
    for (std::size_t i = 0; i < a.trace.size(); ++i)
        ASSERT_EQ(a.trace[i], b.trace[i]) << "first difference at trace line " << i + 1;
}

}  // namespace
