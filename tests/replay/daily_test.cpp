// The daily challenge played: the day's seed rule (its pinned value, the dates it takes), runs
// of one day under different --seed values playing the same games, each game's replay naming
// its day and playing back to the same loss, and the replay rules refusing a daily line that
// does not hold.
#include "game/daily.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "replay/verify.h"
#include "runner/replay_rules.h"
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
