// The daily challenge played: the day's seed rule (its pinned value, the dates it takes), runs
// of one day under different --seed values playing the same games, each game's replay naming
// its day and playing back to the same loss, the replay rules refusing a daily line that does
// not hold, and the device's attempts (its first game of a day and mode ranked, "daily.json").
#include "game/daily.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "replay/verify.h"
#include "runner/replay_rules.h"
#include "tests/replay/game_runs.h"
#include "tests/support/scenario.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// A headless run of the built-in player (losing at 3, so games follow one another) under
// --seed `seed` and the extra flags; its lost games go to the run's folder "games".
scenario::Result playerRun(std::uint32_t seed, std::vector<std::string> extra) {
    scenario::RunDef def;
    def.seed = seed;
    def.frames = 3000;
    def.extraArgs = {"--autoplay", "--autoplay-lose-at", "3"};
    def.extraArgs.insert(def.extraArgs.end(), extra.begin(), extra.end());
    return scenario::run(def);
}

TEST(Daily, TheDaysSeedIsFixedAndOnlyRealDaysAreTaken) {
    // The worked value docs/game.md gives.
    EXPECT_EQ(game::dailySeed("2027-01-04"), 2194341279u);
    EXPECT_NE(game::dailySeed("2027-01-05"), game::dailySeed("2027-01-04"));
    struct Case {
        const char* date;
        bool taken;
    };
    const Case cases[] = {
        {"2027-01-04", true},   {"1970-01-01", true},  {"2028-02-29", true},
        {"2000-02-29", true},   {"9999-12-31", true},  {"2027-02-29", false},
        {"2100-02-29", false},  {"2027-04-31", false}, {"2027-13-01", false},
        {"2027-00-10", false},  {"2027-01-00", false}, {"1969-12-31", false},
        {"2027-1-04", false},   {"2027/01/04", false}, {"2027-01-04 ", false},
        {" 2027-01-04", false}, {"20270104", false},   {"", false},
        {"2027-01-0x", false},  {"+027-01-04", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(game::wellFormedDate(c.date), c.taken) << '"' << c.date << '"';
    }
    EXPECT_EQ(game::utcDate(0), "1970-01-01");
    EXPECT_EQ(game::utcDate(1799020800), "2027-01-04");
    EXPECT_EQ(game::utcDate(1799020800 - 1), "2027-01-03");
    EXPECT_EQ(game::utcDate(951868799), "2000-02-29");
    EXPECT_EQ(game::utcDate(253402257600), "9999-12-31");
}

TEST(Daily, RunsOfOneDayPlayTheSameGamesWhateverTheirSeed) {
    const std::vector<std::string> daily = {"--daily-date", "2027-01-04"};
    const scenario::Result a = playerRun(1, daily);
    const scenario::Result b = playerRun(2, daily);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    ASSERT_EQ(b.exitCode, 0) << b.stderrText;
    ASSERT_GE(a.events("game").size(), 4u);
    EXPECT_EQ(a.traceText, b.traceText);
    // Every game of the run started from the day's seed.
    for (const nlohmann::json& e : a.events("game")) {
        if (e.value("kind", "") == "started") {
            EXPECT_EQ(e.value("seed", 0u), 2194341279u) << e.dump();
        }
    }
    // Without the day, the two seeds play other games.
    const scenario::Result c = playerRun(1, {});
    const scenario::Result d = playerRun(2, {});
    ASSERT_EQ(c.exitCode, 0) << c.stderrText;
    EXPECT_NE(c.traceText, d.traceText);
    EXPECT_NE(c.traceText, a.traceText);
}

TEST(Daily, ADailyGamesReplayNamesItsDayAndPlaysTheSameGame) {
    scenario::TempFolder f;
    const scenario::Result r =
        playerRun(7, {"--daily-date", "2027-01-04", "--record-games", f.file("games")});
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string replay = readText(f.file("games/game-2.replay"));
    ASSERT_NE(replay, "");
    EXPECT_NE(replay.find("#replay seed 2194341279\n#replay daily 2027-01-04\n"), std::string::npos)
        << replay;
    const replay::Verdict v = replay::verify(replay);
    ASSERT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.seed, 2194341279u);
    std::smatch claim;
    ASSERT_TRUE(std::regex_search(replay, claim, std::regex("#replay game (\\d) (\\d+)")));
    EXPECT_EQ(v.score, std::stoi(claim[2]));

    // The replay rules: the line must name a real day whose seed the game plays, in the
    // replay of one fresh game.
    const runner::ReplayLimits limits;
    ASSERT_EQ(app::replayProblem(replay, limits), "");
    const auto edited = [&](const std::string& from, const std::string& to) {
        std::string text = replay;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    struct Case {
        const char* what;
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"another day's seed", edited("#replay daily 2027-01-04", "#replay daily 2027-01-05"),
         "edited: it says it plays the daily challenge of 2027-01-05 (seed " +
             std::to_string(game::dailySeed("2027-01-05")) + "), but it plays seed 2194341279"},
        {"no real day", edited("#replay daily 2027-01-04", "#replay daily 2027-02-30"),
         "replay:3: #replay daily needs one UTC day as YYYY-MM-DD (e.g. 2027-01-04)"},
        {"two days", edited("#replay daily 2027-01-04", "#replay daily 2027-01-04 2027-01-05"),
         "replay:3: #replay daily needs one UTC day as YYYY-MM-DD (e.g. 2027-01-04)"},
        {"a whole run's recording",
         std::regex_replace(replay, std::regex("#replay start .*\n"), ""),
         "a \"#replay daily\" line belongs to the replay of one game, which has a \"#replay "
         "start\" line"},
        {"a free life",
         edited("#replay daily 2027-01-04",
                "#replay daily 2027-01-04\n#replay "
                "continues 0 3 2194341279"),
         "a daily game is a fresh game: a \"#replay daily\" line names no lost game it "
         "continues"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::replayProblem(c.text, limits), c.problem);
        EXPECT_FALSE(replay::verify(c.text).accepted);
    }
}

// A free life in a daily run is no daily game: it goes on from the run's own seed, as in any
// run, and its replay names the lost daily game it continues; the chain verifies.
TEST(Daily, AFreeLifeInADailyRunGoesOnFromTheRunsOwnSeed) {
    scenario::TempFolder folder;
    replaytest::GameDef look;
    look.playerMode = -1;
    look.untilLoss = false;
    look.frames = 801;
    look.daily = "2027-01-04";
    look.script = "10 tap 375 667\n800 dump " + folder.file("results.json") + "\n";
    replaytest::play(look);
    const nlohmann::json dump =
        nlohmann::json::parse(scenario::readFile(folder.file("results.json")));
    ASSERT_EQ(dump["scene"]["layer"], "GameOver");
    auto tapOn = [&dump](int frame, const char* texture) {
        const std::vector<nlohmann::json> button = scenario::nodesWithTexture(dump, texture);
        EXPECT_EQ(button.size(), 1u) << texture;
        if (button.empty()) return std::string();
        return std::to_string(frame) + " tap " + std::to_string(button[0]["x"].get<float>()) + " " +
               std::to_string(button[0]["y"].get<float>()) + "\n";
    };
    replaytest::GameDef chain = look;
    chain.script = "10 tap 375 667\n" + tapOn(820, "freelife.png") + tapOn(830, "tryagain.png") +
                   "900 tap 375 667\n";
    chain.frames = 1800;
    const replaytest::Played played = replaytest::play(chain);
    ASSERT_GE(played.lostGames.size(), 2u);
    const std::string& daily = played.lostGames[0];
    const std::string& freeLife = played.lostGames[1];
    EXPECT_NE(daily.find("#replay seed 2194341279\n#replay daily 2027-01-04\n"), std::string::npos)
        << daily;
    EXPECT_NE(freeLife.find("#replay continues 0 "), std::string::npos) << freeLife;
    EXPECT_EQ(freeLife.find("#replay daily"), std::string::npos) << freeLife;
    EXPECT_EQ(freeLife.find("#replay seed 2194341279\n"), std::string::npos) << freeLife;
    const replay::Verdict v = replay::verifyChain({daily, freeLife});
    EXPECT_TRUE(v.accepted) << v.reason;
}

// A headless daily run of the built-in player in-process, its attempts kept in "daily.json"
// beside the store file `store`; answers its log lines.
std::vector<std::string> attemptsRun(const std::string& store) {
    runner::Options options;
    options.headless = true;
    options.seed = 3;
    options.daily = true;
    options.dailyDate = "2027-01-04";
    options.autoplay = true;
    options.autoplayLoseAt = 2;
    options.store = store;
    app::StartupDef startup;
    startup.backend = platform::createHeadlessPlatform({});
    startup.assetsDir = TILT_ASSETS_DIR;
    startup.frames = 2400;
    startup.quietLog = true;
    startup.keepDailyAttempts = true;
    std::vector<std::string> lines;
    startup.engineMade = [&lines](engine::Engine& engine, game::Game&) {
        engine.trace().addObserver([&lines](const engine::TraceEvent& e) {
            if (e.name() == "log") lines.push_back(e.json.value("text", ""));
        });
    };
    app::Startup made = app::startUp(options, std::move(startup));
    EXPECT_TRUE(made.run) << made.error;
    if (!made.run) return lines;
    while (made.run->runner().step()) {
    }
    return lines;
}

std::vector<std::string> dailyLines(const std::vector<std::string>& log) {
    std::vector<std::string> out;
    for (const std::string& line : log) {
        if (line.rfind("daily", 0) == 0) out.push_back(line);
    }
    return out;
}

TEST(Daily, TheFirstGameOfADayInAModeIsTheDevicesRankedAttemptAndTheFileKeepsAWeek) {
    scenario::TempFolder f;
    // Days kept from before: one a week old and more (dropped), one six days old (kept), one
    // of another form (dropped), and the other mode's attempt of the day.
    std::ofstream(f.file("daily.json"))
        << R"({"2026-12-28": {"0": 4}, "2026-12-29": {"1": 6}, "someday": {"0": 1},)"
        << R"( "2027-01-04": {"1": 9}})";
    const std::vector<std::string> first = dailyLines(attemptsRun(f.file("store.json")));
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "daily 2027-01-04: ranked attempt");
    for (std::size_t i = 1; i < first.size(); ++i) {
        EXPECT_EQ(first[i], "daily 2027-01-04: practice") << i;
    }
    const nlohmann::json kept = nlohmann::json::parse(readText(f.file("daily.json")));
    EXPECT_EQ(kept,
              (nlohmann::json{{"2026-12-29", {{"1", 6}}}, {"2027-01-04", {{"0", 2}, {"1", 9}}}}));
    // The next run of that day on this device has practice only.
    for (const std::string& line : dailyLines(attemptsRun(f.file("store.json")))) {
        EXPECT_EQ(line, "daily 2027-01-04: practice");
    }
    // A file that is not ours is said once and started afresh.
    std::ofstream(f.file("daily.json")) << "[1, 2]";
    const std::vector<std::string> afresh = dailyLines(attemptsRun(f.file("store.json")));
    ASSERT_GE(afresh.size(), 2u);
    EXPECT_EQ(afresh[0], "daily: cannot read " + f.file("daily.json") +
                             " (not a JSON object of days); the attempts start afresh");
    EXPECT_EQ(afresh[1], "daily 2027-01-04: ranked attempt");
}

TEST(Daily, AMalformedDayIsRefusedInOneLine) {
    const char* dates[] = {"2027-02-29", "27-01-04", "2027-01-04T00:00", "today"};
    for (const char* date : dates) {
        SCOPED_TRACE(date);
        scenario::RunDef def;
        def.extraArgs = {"--daily-date", date};
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.stderrText.find("tiltorbit: --daily-date: \"" + std::string(date) +
                                    "\" is not a UTC day as YYYY-MM-DD (e.g. 2027-01-04)\n"),
                  0u)
            << r.stderrText;
        EXPECT_TRUE(r.trace.empty());
    }
}

}  // namespace
