// Recorded runs replayed: through the binary headless (a script, the built-in player, both,
// saved records at launch) and from a window under Xvfb, a replay gives the run's trace again;
// replays of other rules or mixed with other inputs are refused before anything runs; the best
// game of each mode is kept beside the store and replays to its loss.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/services/trace_event.h"
#include "game/rules_version.h"
#include "replay/verify.h"
#include "tests/replay/game_runs.h"
#include "tests/support/fake_platform.h"
#include "tests/support/scenario.h"
#include "xvfb.h"  // tests/platform/: the window under Xvfb

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The trace of `replay` played headless by the binary.
scenario::Result replayed(const std::string& replayFile) {
    scenario::RunDef def;
    def.frames = -1;  // the replay's own length
    def.extraArgs = {"--replay", replayFile};
    return scenario::run(def);
}

TEST(Replay, ARecordedHeadlessRunReplaysToTheSameTrace) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> args;
        std::string store;  // the store file's text at launch; empty: no --store
    };
    const std::vector<Case> cases = {
        {"a script of every kind of input",
         "30 tap 375 667\n40 down 100 200\n41 up 120.25 210\n50 key\n60 background\n"
         "61 tap 375 667\n70 foreground\n80 mute\n90 symbols\n100 tap 375 667\n"
         "300 key tab\n305 key up\n310 key enter\n400 key left\n",
         {},
         ""},
        {"the built-in player", "", {"--autoplay"}, ""},
        {"another screen, replayed without --size", "", {"--autoplay", "--size", "1080x2400"}, ""},
        {"a script and the built-in player in mode 1",
         "500 tap 10 10\n900 key\n",
         {"--autoplay-mode", "1"},
         ""},
        {"saved records at launch",
         "",
         {"--autoplay"},
         "{\"GAMESPLAYED\":7,\"HIGHSCORE\":3,\"HIGHSCORETWO\":9,\"MUTED\":1}\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenario::TempFolder f;
        scenario::RunDef def;
        def.script = c.script;
        def.frames = 2400;
        def.seed = 21;
        def.extraArgs = c.args;
        def.extraArgs.insert(def.extraArgs.end(), {"--record", f.file("run.replay")});
        if (!c.store.empty()) {
            writeText(f.file("store.json"), c.store);
            def.extraArgs.insert(def.extraArgs.end(), {"--store", f.file("store.json")});
        }
        const scenario::Result recorded = scenario::run(def);
        ASSERT_EQ(recorded.exitCode, 0) << recorded.stderrText;
        const std::string replay = scenario::readFile(f.file("run.replay"));
        EXPECT_NE(replay.find("#replay seed 21\n"), std::string::npos) << replay;
        EXPECT_NE(replay.find("\n#replay frames "), std::string::npos);

        const scenario::Result again = replayed(f.file("run.replay"));
        ASSERT_EQ(again.exitCode, 0) << again.stderrText;
        EXPECT_GT(recorded.trace.size(), 10u);
        EXPECT_EQ(again.traceText, recorded.traceText);
    }
}

TEST(Replay, ARunThatEndsReplaysToTheSameEnd) {
    // The back key on the title ends the application in the frame it comes.
    scenario::TempFolder f;
    scenario::RunDef def;
    def.script = "20 key\n";
    def.frames = 100;
    def.extraArgs = {"--record", f.file("run.replay")};
    const scenario::Result recorded = scenario::run(def);
    ASSERT_EQ(recorded.exitCode, 0);
    ASSERT_EQ(recorded.events("exit").size(), 1u);
    EXPECT_NE(scenario::readFile(f.file("run.replay")).find("#replay frames 21\n"),
              std::string::npos);
    EXPECT_EQ(replayed(f.file("run.replay")).traceText, recorded.traceText);
}

TEST(Replay, IsRefusedBeforeAnythingRunsWhenItCannotPlayTheSameGame) {
    scenario::TempFolder f;
    const std::string other = "#replay rules " + std::to_string(kRulesVersion + 1) +
                              "\n#replay seed 1\n#replay pixels 750 1334\n30 tap 375 667\n";
    writeText(f.file("other.replay"), other);
    writeText(f.file("plain.txt"), "30 tap 375 667\n");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"another rules version",
         {"--replay", f.file("other.replay")},
         "tiltorbit: " + f.file("other.replay") + ": recorded under rules version " +
             std::to_string(kRulesVersion + 1) + "; this build plays rules version " +
             std::to_string(kRulesVersion) + " (record the game again)\n"},
        {"a plain script",
         {"--replay", f.file("plain.txt")},
         "tiltorbit: " + f.file("plain.txt") +
             ": not a replay: it has no \"#replay rules\" line\n"},
        {"with the built-in player",
         {"--replay", f.file("other.replay"), "--autoplay"},
         "tiltorbit: --replay: a replay holds its own inputs"},
        {"with a store",
         {"--replay", f.file("other.replay"), "--store", f.file("s.json")},
         "tiltorbit: --replay: a replay starts from the saved records it holds"},
        {"a malformed header",
         {"--replay", f.file("bad.replay")},
         "tiltorbit: " + f.file("bad.replay") + ":1: #replay seed needs"},
        {"a record file that cannot be made",
         {"--record", f.file("none/run.replay")},
         "tiltorbit: --record: cannot create " + f.file("none/run.replay")},
    };
    writeText(f.file("bad.replay"), "#replay seed -1\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenario::RunDef def;
        def.frames = -1;
        def.extraArgs = c.args;
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.stderrText.rfind(c.message, 0), 0u) << r.stderrText;
        EXPECT_TRUE(r.trace.empty());
    }
}

TEST(Replay, TheBestGameOfEachModeIsKeptBesideTheStoreAndReplaysToItsLoss) {
    scenario::TempFolder f;
    replaytest::GameDef def;
    def.store = f.file("data/store.json");
    def.keepBest = true;
    const replaytest::Played first = replaytest::play(def);
    ASSERT_GT(first.highScore, 0);
    const std::string best = scenario::readFile(f.file("data/best-0.replay"));
    EXPECT_EQ(best, first.lastLostGame);
    EXPECT_EQ(scenario::readFile(f.file("data/best-1.replay")), "");  // no mode-1 game yet
    const replay::Verdict v = replay::verify(best);
    EXPECT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.score, first.highScore);

    // Watched again by the binary, it ends on the results scene of that game.
    const scenario::Result watched = replayed(f.file("data/best-0.replay"));
    ASSERT_EQ(watched.exitCode, 0) << watched.stderrText;
    EXPECT_EQ(watched.pushes(), (std::vector<std::string>{"IntroScene", "GameScene", "GameOver"}));
    const auto saved = watched.events("store_set");
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.front()["key"], "HIGHSCORE");
    EXPECT_EQ(saved.front()["value"], first.highScore);

    // A worse game on the same store keeps the best one's replay.
    replaytest::GameDef worse = def;
    worse.playerMode = -1;
    worse.script = "30 tap 375 667\n";
    const replaytest::Played second = replaytest::play(worse);
    EXPECT_FALSE(second.lastLostGame.empty());
    EXPECT_EQ(second.highScore, first.highScore);
    EXPECT_EQ(scenario::readFile(f.file("data/best-0.replay")), best);
}

// While a replay plays, what the player does reaches nothing but the way out: taps, the mute and
// symbols keys and trips to the background are dropped, and a key's release ends the run.
TEST(Replay, ThePlayersOwnInputOnlyEndsAReplay) {
    using Type = engine::InputEvent::Type;
    scenario::TempFolder f;
    writeText(f.file("r.replay"), "#replay rules " + std::to_string(kRulesVersion) +
                                      "\n#replay seed 3\n#replay pixels 750 1334\n"
                                      "#replay store {\"HIGHSCORE\":4}\n40 tap 375 667\n"
                                      "#replay frames 100000\n");
    auto fake = std::make_unique<testing_support::FakePlatform>();
    testing_support::FakePlatform& platform = *fake;
    runner::Options options;
    options.replay = f.file("r.replay");
    app::StartupDef def;
    def.backend = std::move(fake);
    def.quietLog = true;
    def.interactive = true;
    def.keepBestReplays = true;
    std::vector<std::string> seen;
    def.engineMade = [&seen](engine::Engine& engine, game::Game&) {
        engine.trace().addObserver([&seen](const engine::TraceEvent& ev) {
            const std::string name = ev.name();
            if (name != "log" && name != "sound" && name != "host" && name != "game") {
                seen.push_back(name);
            }
        });
    };
    app::Startup started = app::startUp(options, std::move(def));
    ASSERT_NE(started.run, nullptr) << started.error;
    engine::Engine& engine = started.run->engine();
    EXPECT_EQ(engine.store().getInt("HIGHSCORE"), 4);  // the replay's records, not a file's
    EXPECT_EQ(engine.store().path(), "");
    auto event = [](Type type, float x = 0, float y = 0) {
        engine::InputEvent e;
        e.type = type;
        e.position = {x, y};
        return e;
    };
    for (Type t : {Type::TouchDown, Type::TouchUp, Type::ToggleMute, Type::ToggleSymbols,
                   Type::Background}) {
        platform.push(event(t, 375, 667));
    }
    runner::Runner& run = started.run->runner();
    for (int i = 0; i < 60; ++i) ASSERT_TRUE(run.step());
    // One touch, the replay's, began and ended: the play scene came, nothing else.
    EXPECT_EQ(seen, (std::vector<std::string>{"store_flush", "push", "touch", "touch", "push"}));
    EXPECT_EQ(engine.store().getInt("MUTED"), 0);
    EXPECT_FALSE(engine.symbols());

    platform.push(event(Type::KeyUp));
    EXPECT_FALSE(run.step());
    EXPECT_TRUE(engine.ended());
    EXPECT_EQ(seen.back(), "exit");
    EXPECT_EQ(run.finish(), 0);
}

// The trace of a window's run without its "host: ..." log lines, which only a window writes.
std::string withoutHostLogs(const std::string& trace) {
    std::string out;
    for (const std::string& line : scenario::splitLines(trace)) {
        if (line.find(R"("event":"log","text":"host: )") == std::string::npos) out += line + "\n";
    }
    return out;
}

// Runs the binary in a window under Xvfb with `args`; false (with the command and its standard
// error in the test's output) when it fails.
bool runInAWindow(const scenario::TempFolder& f, const std::string& args) {
    std::ostringstream cmd;
    cmd << xvfb::prefix("800x1000") << "env HOME='" << f.path() << "' '" << TILT_BINARY
        << "' --assets '" << TILT_ASSETS_DIR << "' " << args << " 2>'" << f.file("stderr.txt")
        << "'";
    const int status = std::system(cmd.str().c_str());
    const bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(ok) << cmd.str() << "\n" << scenario::readFile(f.file("stderr.txt"));
    return ok;
}

TEST(Replay, ARunRecordedInAWindowReplaysHeadlessToTheSameTrace) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    scenario::TempFolder f;
    writeText(f.file("script.txt"), "200 tap 600 300\n");
    ASSERT_TRUE(runInAWindow(
        f, "--seed 5 --frames 300 --autoplay --script '" + f.file("script.txt") + "' --record '" +
               f.file("window.replay") + "' --trace '" + f.file("window.trace") + "'"));
    const std::string window = withoutHostLogs(scenario::readFile(f.file("window.trace")));

    const scenario::Result again = replayed(f.file("window.replay"));
    ASSERT_EQ(again.exitCode, 0) << again.stderrText;
    EXPECT_GT(again.trace.size(), 10u);
    EXPECT_EQ(again.traceText, window);

    // Played back in a window (at its own pace, the window's own focus events dropped), the
    // same again.
    ASSERT_TRUE(runInAWindow(
        f, "--replay '" + f.file("window.replay") + "' --trace '" + f.file("watched.trace") + "'"));
    EXPECT_EQ(withoutHostLogs(scenario::readFile(f.file("watched.trace"))), window);
}

// The back key in the middle of a game ends the run as before, but the game counts: its best
// score and the games played are saved, its replay is kept as a best game (it replays to the
// same back key), and nothing claims or sends a loss that did not happen. Headless with a store
// file, and in a window under Xvfb (where the store and the best games live in the data folder).
TEST(Replay, TheBackKeyDuringPlayKeepsWhatTheGameEarned) {
    scenario::TempFolder f;
    writeText(f.file("back.txt"), "600 key back\n");
    scenario::RunDef def;
    def.seed = 3;
    def.frames = 2000;
    def.script = "600 key back\n";
    def.extraArgs = {"--autoplay", "--store", f.file("store.json"), "--record-games",
                     f.file("games")};
    const scenario::Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    const std::vector<nlohmann::json> games = r.events("game");
    ASSERT_FALSE(games.empty());
    const nlohmann::json& last = games.back();
    EXPECT_EQ(last["kind"], "lost");
    EXPECT_EQ(last["frame"], 600);
    EXPECT_EQ(last.value("ended", false), true);
    const int score = last["score"];
    ASSERT_GT(score, 2) << "the built-in player scores before the back key";
    const nlohmann::json store = nlohmann::json::parse(scenario::readFile(f.file("store.json")));
    EXPECT_EQ(store.value("HIGHSCORE", -1), score);
    EXPECT_EQ(store.value("GAMESPLAYED", -1), 1);
    // Its replay plays to the same back key, and claims no lost game.
    const std::string kept = scenario::readFile(f.file("games/game-1.replay"));
    EXPECT_EQ(kept.find("#replay game"), std::string::npos) << kept;
    const scenario::Result again = replayed(f.file("games/game-1.replay"));
    EXPECT_EQ(again.exitCode, 0) << again.stderrText;
    ASSERT_FALSE(again.events("game").empty());
    EXPECT_EQ(again.events("game").back()["score"], score);
    // A server ranks lost games only.
    const replay::Verdict v = replay::verify(kept);
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.reason, "the game was ended with the back key before it was lost");

    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    ASSERT_TRUE(
        runInAWindow(f, "--seed 3 --frames 2000 --autoplay --script '" + f.file("back.txt") + "'"));
    const std::string data = f.file(".local/share/tiltorbit");
    const nlohmann::json windowStore =
        nlohmann::json::parse(scenario::readFile(data + "/store.json"));
    EXPECT_GT(windowStore.value("HIGHSCORE", -1), 0);
    EXPECT_EQ(windowStore.value("GAMESPLAYED", -1), 1);
    // The window's own screen plays another game; its best replay plays to its saved best.
    const std::string windowBest = scenario::readFile(data + "/best-0.replay");
    EXPECT_EQ(windowBest.find("#replay game"), std::string::npos) << windowBest;
    const scenario::Result watched = replayed(data + "/best-0.replay");
    EXPECT_EQ(watched.exitCode, 0) << watched.stderrText;
    ASSERT_FALSE(watched.events("game").empty());
    EXPECT_EQ(watched.events("game").back()["score"], windowStore.value("HIGHSCORE", -1));
}

}  // namespace
