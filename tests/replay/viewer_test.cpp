// The replay viewer: a seek shows exactly what playing to that frame shows (dump and screenshot),
// back (a fresh run) or forward, in both modes and on a free life; playing follows the speed,
// a frame step pauses, playing on from the end ends the watch; --seek and --speed from the
// command line, and their refusals.
#include "app/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/dump.h"
#include "platform/backends.h"
#include "platform/viewer_controls.h"
#include "runner/run.h"
#include "tests/replay/game_runs.h"
#include "tests/support/scenario.h"

namespace {

struct Watched {
    const char* what;
    std::string replay;
};

// One game of each mode and a game played on a free life, each its own replay.
const std::vector<Watched>& games() {
    static const std::vector<Watched> all = [] {
        replaytest::GameDef zero;
        zero.playerUntil = 700;
        // The player loses a first game at once to switch modes; the second is of mode 1.
        replaytest::GameDef one;
        one.playerMode = 1;
        one.playerUntil = 1000;
        one.untilLoss = false;
        one.frames = 2500;
        return std::vector<Watched>{
            {"mode 0", replaytest::play(zero).lastLostGame},
            {"mode 1", replaytest::play(one).lastLostGame},
            {"a free life", replaytest::freeLifeChain().lostGames.at(1)},
        };
    }();
    return all;
}

// Whether this build draws screenshots (none without SDL).
bool drawsScreenshots() {
    const platform::Backend* row = platform::firstBackend(/*interactive=*/false);
    return row != nullptr && row->screenshots;
}

// What a frame shows: the dump's text and the screenshot's bytes ("" where none is drawn).
struct Shown {
    std::string dump;
    std::string png;
};

Shown shownBy(engine::Engine& engine, const scenario::TempFolder& folder) {
    Shown out;
    out.dump = engine::dumpEngine(engine).dump();
    if (drawsScreenshots()) {
        const std::string file = folder.file("shown.png");
        EXPECT_TRUE(runner::writeScreenshot(engine, file));
        out.png = scenario::readFile(file);
    }
    return out;
}

app::StartupDef headlessRun() {
    app::StartupDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    def.quietLog = true;
    def.openBackendFor = [](const runner::Options& run, std::string&) {
        platform::HeadlessDef screen;
        screen.pixels = {static_cast<float>(run.size->width), static_cast<float>(run.size->height)};
        return platform::createHeadlessPlatform(screen);
    };
    return def;
}

runner::Options watchOf(const std::string& file) {
    runner::Options options;
    options.headless = true;
    options.replay = file;
    options.assets = TILT_ASSETS_DIR;
    return options;
}

// What playing `file` to `frame` shows, as --replay FILE --frames F does.
Shown playedTo(const std::string& file, int frame, const scenario::TempFolder& folder) {
    runner::Options options = watchOf(file);
    options.frames = frame;
    app::Startup started = app::startUp(options, headlessRun());
    EXPECT_EQ(started.failure, app::StartupFailure::None) << started.error;
    if (!started.run) return {};
    while (started.run->runner().step()) {
    }
    return shownBy(started.run->engine(), folder);
}

std::unique_ptr<app::Viewer> viewerOf(const std::string& file,
                                      platform::ViewerControls* controls = nullptr) {
    app::ViewerDef def;
    def.startup = headlessRun;
    def.controls = controls;
    app::ViewerStartup opened = app::openViewer(watchOf(file), std::move(def));
    EXPECT_EQ(opened.failure, app::StartupFailure::None) << opened.error;
    return std::move(opened.viewer);
}

TEST(Viewer, ASeekShowsWhatPlayingToThatFrameShowsBackOrForward) {
    for (const Watched& game : games()) {
        SCOPED_TRACE(game.what);
        ASSERT_FALSE(game.replay.empty());
        scenario::TempFolder folder;
        const std::string file = folder.file("game.replay");
        std::ofstream(file, std::ios::binary) << game.replay;
        std::unique_ptr<app::Viewer> viewer = viewerOf(file);
        ASSERT_TRUE(viewer);
        const long last = viewer->frames();
        ASSERT_GT(last, 60);
        for (const long frame : {0L, 1L, 59L, last / 2, last - 1, last}) {
            SCOPED_TRACE("frame " + std::to_string(frame));
            const Shown played = playedTo(file, static_cast<int>(frame), folder);
            // Back from the end: a fresh run from the replay's start.
            viewer->seek(last);
            const int runs = viewer->runsMade();
            viewer->seek(frame);
            EXPECT_EQ(viewer->frame(), frame);
            EXPECT_EQ(viewer->runsMade(), frame < last ? runs + 1 : runs);
            Shown seeked = shownBy(viewer->run().engine(), folder);
            EXPECT_EQ(seeked.dump, played.dump);
            EXPECT_TRUE(seeked.png == played.png) << "the screenshots differ";
            // Forward from a frame before it: the same run goes on.
            viewer->seek(frame / 2);
            const int before = viewer->runsMade();
            viewer->seek(frame);
            EXPECT_EQ(viewer->runsMade(), before);
            seeked = shownBy(viewer->run().engine(), folder);
            EXPECT_EQ(seeked.dump, played.dump);
            EXPECT_TRUE(seeked.png == played.png) << "the screenshots differ";
        }
    }
}

// Each request of the bar as the viewer carries it out, one display frame after another (a
// headless display grants one frame each).
TEST(Viewer, PlaysAtItsSpeedAndStepsPause) {
    using Kind = platform::ViewerRequest::Kind;
    scenario::TempFolder folder;
    const std::string file = folder.file("game.replay");
    std::ofstream(file, std::ios::binary) << games()[0].replay;
    platform::ViewerControls controls;
    std::unique_ptr<app::Viewer> viewer = viewerOf(file, &controls);
    ASSERT_TRUE(viewer);
    struct Case {
        const char* what;
        std::vector<platform::ViewerRequest> asked;
        int displayFrames;  // display frames stepped, the first with the requests
        long frame;         // where the watch stands then
        bool paused;
        double speed;
    };
    const std::vector<Case> cases = {
        {"1x", {}, 8, 8, false, 1.0},
        {"0.25x: a frame every fourth", {{Kind::Slower, 0}, {Kind::Slower, 0}}, 8, 10, false, 0.25},
        {"slower than the slowest", {{Kind::Slower, 0}}, 4, 11, false, 0.25},
        {"4x",
         {{Kind::Faster, 0}, {Kind::Faster, 0}, {Kind::Faster, 0}, {Kind::Faster, 0}},
         3,
         23,
         false,
         4.0},
        {"paused", {{Kind::PlayPause, 0}}, 5, 23, true, 4.0},
        {"a step on pauses", {{Kind::PlayPause, 0}, {Kind::Step, 1}}, 3, 24, true, 4.0},
        {"a step back", {{Kind::Step, -1}, {Kind::Step, -1}}, 1, 22, true, 4.0},
        {"5 s on, paused still", {{Kind::Jump, 300}}, 2, 322, true, 4.0},
        {"5 s back from near the start: the start",
         {{Kind::Jump, -300}, {Kind::Jump, -300}},
         1,
         0,
         true,
         4.0},
        {"a drag on the track, then play at 2x",
         {{Kind::SeekTo, 100}, {Kind::SeekTo, 150}, {Kind::Slower, 0}, {Kind::PlayPause, 0}},
         2,
         154,
         false,
         2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const platform::ViewerRequest& r : c.asked) controls.ask(r);
        for (int i = 0; i < c.displayFrames; ++i) ASSERT_TRUE(viewer->step());
        EXPECT_EQ(viewer->frame(), c.frame);
        EXPECT_EQ(viewer->paused(), c.paused);
        EXPECT_EQ(viewer->speed(), c.speed);
        // The bar shows where the watch stands.
        EXPECT_EQ(controls.bar().frame, c.frame);
        EXPECT_EQ(controls.bar().frames, viewer->frames());
        EXPECT_EQ(controls.bar().paused, c.paused);
    }

    // A seek onto the end shows it and the watch goes on; playing on from there ends it.
    controls.ask({Kind::SeekTo, viewer->frames()});
    controls.ask({Kind::PlayPause, 0});
    EXPECT_TRUE(viewer->step());
    EXPECT_EQ(viewer->frame(), viewer->frames());
    EXPECT_TRUE(viewer->paused());
    controls.ask({Kind::PlayPause, 0});
    EXPECT_FALSE(viewer->step());
    EXPECT_FALSE(viewer->stoppedByPlayer());
    // It played the whole game from a fresh start: its claim holds.
    EXPECT_EQ(viewer->replayClaim(), "");
    EXPECT_EQ(viewer->finish(), 0);
}

// --seek then --screenshot equals --frames F then --screenshot (60 frames a second), and bad
// values are refused in one line before anything runs.
TEST(Viewer, SeekAndSpeedFromTheCommandLine) {
    scenario::TempFolder folder;
    const std::string file = folder.file("game.replay");
    std::ofstream(file, std::ios::binary) << games()[1].replay;
    auto run = [&](std::vector<std::string> args, const std::string& png) {
        scenario::RunDef def;
        def.frames = -1;
        def.extraArgs = {"--replay", file};
        def.extraArgs.insert(def.extraArgs.end(), args.begin(), args.end());
        if (drawsScreenshots()) {
            def.extraArgs.push_back("--screenshot");
            def.extraArgs.push_back(folder.file(png));
        }
        return scenario::run(def);
    };
    for (const auto& [seek, frames] : std::vector<std::pair<std::string, std::string>>{
             {"0", "0"}, {"2.5", "150"}, {"4.05", "243"}}) {
        SCOPED_TRACE("--seek " + seek);
        const scenario::Result played = run({"--frames", frames}, "played.png");
        const scenario::Result seeked = run({"--seek", seek, "--speed", "0.25"}, "seeked.png");
        EXPECT_EQ(seeked.exitCode, 0) << seeked.stderrText;
        EXPECT_EQ(seeked.dump, played.dump);
        if (drawsScreenshots()) {
            EXPECT_TRUE(scenario::readFile(folder.file("seeked.png")) ==
                        scenario::readFile(folder.file("played.png")));
        }
    }

    struct Refusal {
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Refusal> refusals = {
        {{"--replay", file, "--seek", "-1"},
         "tiltorbit: --seek: \"-1\" is not a number of seconds"},
        {{"--replay", file, "--seek", "1e3"}, "tiltorbit: --seek: \"1e3\" is not a number"},
        {{"--replay", file, "--seek", "nan"}, "tiltorbit: --seek: \"nan\" is not a number"},
        {{"--replay", file, "--speed", "3"},
         "tiltorbit: --speed: \"3\" is not a speed (0.25, 0.5, 1, 2 or 4)"},
        {{"--seek", "5"}, "tiltorbit: --seek is for watching a replay: give it with --replay FILE"},
        {{"--speed", "2"}, "tiltorbit: --speed is for watching a replay"},
        {{"--replay", file, "--seek", "100000"},
         "tiltorbit: --seek: 100000 s is past the end of " + file + " ("},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.args.back());
        scenario::RunDef def;
        def.frames = -1;
        def.extraArgs = r.args;
        const scenario::Result got = scenario::run(def);
        EXPECT_EQ(got.exitCode, 2);
        EXPECT_EQ(got.stderrText.rfind(r.message, 0), 0u) << got.stderrText;
        // One line, then the usage hint; nothing ran.
        EXPECT_EQ(std::count(got.stderrText.begin(), got.stderrText.end(), '\n'), 2);
        EXPECT_TRUE(got.trace.empty());
    }
}

}  // namespace
