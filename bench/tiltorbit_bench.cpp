// tiltorbit's benchmarks, one program printing one table:
//   cmake --build build --target bench && ./build/bench/tiltorbit_bench [--quick] [--ratio]
//   [--replays] [--viewer]
// (--ratio: only the engine-against-bare-Chipmunk rows, e.g. to count them under callgrind:
// bench/instructions.sh). Each row measures what its name says; where there is a reference it is
// measured in the same run (next column), and a goal row says whether it is met.
// - game frames per second of real time, headless, the built-in player playing, without drawing;
// - software drawing of played frames at the design size (750 x 1334) and at 1080 x 1920, each
//   draw timed: resting frames, turning frames (the heptagon's angle changed), the 99th
//   percentile and the worst, against SDL turning the heptagon itself;
// - the cost of one engine frame of play against stepping the same Chipmunk space alone, both
//   turning their sides in the same steps;
// - the game in a 1080 x 1920 window with SDL's software renderer (a private Xvfb when there is
//   no display): pictures per second and dropped frames, with the built-in player and with fast
//   taps;
// - start-up of the binary to its first drawn frame and to its exit, headless and in a window;
// - resident memory after 10 and after 2,000 games;
// - replays of ten-minute games, one per mode: their size, and the time to replay and verify
//   one headless on one core (--replays: only these rows);
// - the replay viewer on a ten-minute game: a seek to its end and back, headless and in a window,
//   and memory over 1,000 seeks to the end and back (--viewer: only these rows).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/drawing_platform.h"
#include "bench/frame_times.h"
#include "bench/game_loop.h"
#include "bench/physics_ratio.h"
#include "bench/private_display.h"
#include "bench/replay_bench.h"
#include "bench/start_up.h"
#include "bench/viewer_bench.h"
#include "bench/window_run.h"
#include "engine/design.h"
#include "engine/director.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Row {
    std::string what;
    std::string value;
    std::string reference;  // the same measured on the reference, in this run
    std::string goal;
    std::string met;  // "yes" / "no" for goal rows
};
std::vector<Row> g_rows;

void row(const std::string& what, const std::string& value, const std::string& reference = "",
         const std::string& goal = "", int met = -1) {
    g_rows.push_back({what, value, reference, goal, met < 0 ? "" : met ? "yes" : "no"});
    std::fprintf(stderr, "  %s: %s%s%s\n", what.c_str(), value.c_str(),
                 reference.empty() ? "" : ", reference ", reference.c_str());
}

std::string format(const char* fmt, double v) {
    if (v < 0.0) return "-";
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

std::string sizeName(engine::Size pixels) {
    return format("%.0f", pixels.width) + "x" + format("%.0f", pixels.height);
}

// The first line of `path` that starts with `key`, without the key; empty when none.
std::string lineOf(const char* path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    }
    return "";
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

// What the table was measured on, and when: the lines printed above it.
std::string machineLines(std::time_t startedAt, const std::string& loadAtStart) {
    char when[64];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M UTC", std::gmtime(&startedAt));
    std::string model = lineOf("/proc/cpuinfo", "model name\t: ");
    const std::string memory = lineOf("/proc/meminfo", "MemTotal:");
    std::string os = lineOf("/etc/os-release", "PRETTY_NAME=");
    os.erase(std::remove(os.begin(), os.end(), '"'), os.end());
    const long kb = std::atol(memory.c_str());
    std::string out = "Measured " + std::string(when) + ", " +
                      std::to_string(std::thread::hardware_concurrency()) + " cores (" + model +
                      "), " + format("%.0f", static_cast<double>(kb) / 1048576.0) + " GB, " + os +
                      ".\n";
    out += "Load average (1, 5, 15 min) at the start " + loadAtStart + ", at the end " +
           loadAverage() + " (" + format("%.0f", std::difftime(std::time(nullptr), startedAt)) +
           " s).\n\n";
    return out;
}

// Resident memory of this process, bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Frames per second of a perfect mode-0 game, without drawing.
double framesPerSecond(int frames) {
    bench::GameLoop game(1, bench::silentPlayer(0));
    for (int i = 0; i < 120; ++i) game.frame();  // past the title, into play
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) game.frame();
    return frames / secondsSince(t0);
}

// A perfect mode-0 game drawn every frame at `pixels` with `options`: frames per second of
// the whole (game and drawing), and every draw's time.
struct DrawnGame {
    double framesPerSecond = 0.0;
    bench::FrameTimes draws;
};

DrawnGame drawnGame(int frames, engine::Size pixels, const platform::DrawOptions& options) {
    auto platform = std::make_unique<bench::DrawingPlatform>(pixels, options);
    bench::DrawingPlatform* drawing = platform.get();
    bench::GameLoop game(1, bench::silentPlayer(0), std::move(platform));
    for (int i = 0; i < 120; ++i) game.frame();  // past the title, into play
    drawing->clearDraws();
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) game.frame();
    DrawnGame out;
    out.framesPerSecond = frames / secondsSince(t0);
    out.draws = drawing->draws();
    return out;
}

void measureFrameRates(bool quick) {
    const double plain = framesPerSecond(quick ? 60000 : 300000);
    row("headless frames/s, autoplay, no drawing", format("%.0f", plain), "", ">= 50000",
        plain >= 50000);
}

// Software drawing of played frames, the drawer as the game ships it against SDL turning the
// heptagon on every draw (the reference).
void measureSoftwareDrawing(bool quick) {
    const int frames = quick ? 600 : 1500;
    for (const engine::Size pixels : {engine::kDesignScreen, engine::Size{1080.0f, 1920.0f}}) {
        const bool tall = pixels.height > engine::kDesignHeight;
        const std::string at = sizeName(pixels);
        const DrawnGame own = drawnGame(frames, pixels, {});
        const DrawnGame sdl = drawnGame(frames, pixels, {true, false});
        const double budget = 1000.0 / 60.0;
        row("headless frames/s, autoplay, software drawing " + at,
            format("%.0f", own.framesPerSecond), format("%.0f", sdl.framesPerSecond),
            tall ? ">= 60" : "", tall ? own.framesPerSecond >= 60.0 : -1);
        row("software draw " + at + ", resting frame (mean), ms",
            format("%.2f", own.draws.mean(false)), format("%.2f", sdl.draws.mean(false)));
        row("software draw " + at + ", turning frame (mean), ms",
            format("%.2f", own.draws.mean(true)), format("%.2f", sdl.draws.mean(true)),
            tall ? "< 16.7" : "", tall ? own.draws.mean(true) < budget : -1);
        row("software draw " + at + ", 99th percentile frame, ms",
            format("%.2f", own.draws.percentile(0.99)), format("%.2f", sdl.draws.percentile(0.99)),
            tall ? "< 16.7" : "", tall ? own.draws.percentile(0.99) < budget : -1);
        row("software draw " + at + ", worst frame, ms", format("%.2f", own.draws.worst()),
            format("%.2f", sdl.draws.worst()));
        row("software draw " + at + ", turning frames, %",
            format("%.0f", 100.0 * own.draws.count(true) / std::max(1, own.draws.total())));
    }
}

// The engine's play frames against the same world as a bare Chipmunk space with the same turns
// (bench/physics_ratio.h): CPU time over chunks, pinned, alternating; "met" only when the median
// and the 90th percentile of the chunks' ratios are both under the goal.
void measurePhysicsRatio(bool quick) {
    bench::RatioDef def;
    if (quick) def.chunks = 10;
    const bench::RatioResult r = bench::measureRatio(def);
    if (!r.sameTurns) {
        std::fprintf(stderr,
                     "tiltorbit_bench: the engine's second run did not turn as its first\n");
        std::exit(1);
    }
    const std::string frames = std::to_string(def.chunks) + " x " + std::to_string(def.chunkFrames);
    row("engine frame / bare step: chunks of frames timed, each side (core " +
            (r.cpu >= 0 ? std::to_string(r.cpu) : std::string("not pinned")) + ")",
        frames);
    row("engine frame of play / bare Chipmunk step, CPU microseconds (median chunk)",
        format("%.3f", r.engineNsPerFrame / 1000.0), format("%.3f", r.bareNsPerStep / 1000.0));
    row("engine frame / bare step, CPU time, median of the chunks' ratios",
        format("%.3f", r.median), "1", "<= 1.15 (median and 90th percentile)",
        r.median <= 1.15 && r.high <= 1.15);
    row("engine frame / bare step, CPU time, 10th - 90th percentile of the chunks' ratios",
        format("%.3f", r.low) + " - " + format("%.3f", r.high));
    row("bounces over the frames timed, engine / bare space", std::to_string(r.engineBounces),
        std::to_string(r.bareBounces), "the same", r.engineBounces == r.bareBounces);
    row("bounces not in the same frame on both sides", std::to_string(r.bouncesApart), "", "0",
        r.bouncesApart == 0);
    row("steps with turning sides (both), %", std::to_string(r.turningPercent));
    row("built-in player, microseconds per frame (first run, wall clock)",
        format("%.2f", r.playerNsPerFrame / 1000.0));
}

// The game in a 1080 x 1920 window, software renderer, with the built-in player and with fast
// taps on top.
void measureWindow(bool quick, const bench::PrivateDisplay& display) {
    const std::string where =
        std::string("window 1080x1920, software") + (display.isPrivate() ? " (Xvfb)" : "");
    if (!display.ok()) {
        row(where, "not measured (no display)");
        return;
    }
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const int frames = quick ? 300 : 1200;
    bench::FastTapper tapper(6);
    struct Way {
        const char* what;
        engine::InputSource* extra;
    };
    for (const Way& w : {Way{"autoplay", nullptr}, Way{"a tap every 6 frames", &tapper}}) {
        const bench::WindowRun run = bench::runWindow({1080.0f, 1920.0f}, frames, w.extra);
        const std::string name = where + ", " + w.what;
        if (!run.error.empty()) {
            row(name, "not measured (" + run.error + ")");
            continue;
        }
        const double shown = (run.frames - run.dropped) / run.seconds;
        row(name + ": pictures shown per second", format("%.1f", shown), "60", ">= 59.5",
            shown >= 59.5);
        row(name + ": dropped frames (of " + std::to_string(run.frames) + ")",
            format("%.0f", run.dropped), "", "0", run.dropped == 0);
        row(name + ": dropped right after a turning frame", format("%.0f", run.droppedInTurns), "",
            "0", run.droppedInTurns == 0);
        row(name + ": turning frames, %",
            format("%.0f", 100.0 * run.work.count(true) / std::max(1, run.work.total())));
        row(name + ": frame work, resting (mean) / turning (mean), ms",
            format("%.2f", run.work.mean(false)) + " / " + format("%.2f", run.work.mean(true)));
        row(name + ": frame work, 99th percentile / worst, ms",
            format("%.2f", run.work.percentile(0.99)) + " / " + format("%.2f", run.work.worst()),
            "", "< 16.7", run.work.percentile(0.99) < 1000.0 / 60.0);
    }
    unsetenv("SDL_RENDER_DRIVER");
}

void measureStartUp(bool quick, const bench::PrivateDisplay& display) {
    const int runs = quick ? 3 : 7;
    const bench::StartUp h = bench::headlessStartUp(TILT_BINARY, TILT_ASSETS_DIR, runs);
    row("start-up to first drawn frame, headless (screenshot of frame 0 written), ms",
        format("%.1f", h.firstFrameMs));
    row("start-up to exit, headless, --frames 1 with the screenshot, ms", format("%.1f", h.exitMs));
    const std::string where = display.isPrivate() ? "window (Xvfb)" : "window";
    if (!display.ok()) {
        row("start-up, " + where, "not measured (no display)");
        return;
    }
    const bench::StartUp w =
        bench::windowStartUp(TILT_BINARY, TILT_ASSETS_DIR, display.name(), runs);
    row("start-up to first drawn frame, " + where + " (first picture on the screen), ms",
        format("%.1f", w.firstFrameMs));
    row("start-up to exit, " + where + ", --frames 1, ms", format("%.1f", w.exitMs));
}

// Taps now and then where the built-in player would not, so that games end at all scores.
class StrayTaps : public engine::InputSource {
public:
    void collect(engine::Engine&, int frame, std::vector<engine::InputEvent>& out) override {
        if (frame % 97 != 0) return;
        const float x = (frame / 97) % 2 == 0 ? 120.0f : 630.0f;
        for (auto type : {engine::InputEvent::Type::TouchDown, engine::InputEvent::Type::TouchUp}) {
            engine::InputEvent ev;
            ev.type = type;
            ev.position = {x, 900.0f};
            out.push_back(ev);
        }
    }
};

void measureMemory(bool quick) {
    const int many = quick ? 300 : 2000;
    // Short games: the player gives each up at its first point.
    auto def = bench::silentPlayer(0, 1);
    def.thinkFrames = 5;
    bench::GameLoop game(1, def);
    auto playUntil = [&](int games) {
        while (game.player().gamesPlayed() < games) game.frame();
    };
    playUntil(10);
    const double after10 = residentBytes();
    playUntil(many);
    const double afterMany = residentBytes();
    const double mb = 1024.0 * 1024.0;
    row("resident memory after 10 games, MB", format("%.1f", after10 / mb));
    row("resident memory after " + std::to_string(many) + " games, MB",
        format("%.1f", afterMany / mb));
    row("growth from 10 to " + std::to_string(many) + " games, MB",
        format("%.2f", (afterMany - after10) / mb), format("%.1f", after10 / mb) + " (10 games)",
        "<= 2", (afterMany - after10) / mb <= 2.0);
    row("live scenes after " + std::to_string(many) + " games",
        format("%.0f", game.engine().director().liveScenes()));

    // A long session in mode 1 with stray taps: each game keeps only its own replay, so the
    // session's memory levels off however many games it holds.
    const int first = quick ? 100 : 1000;
    const int last = quick ? 1000 : 20000;
    StrayTaps stray;
    bench::GameLoop session(2, bench::silentPlayer(1), nullptr, &stray);
    auto sessionUntil = [&](int games) {
        while (session.player().gamesPlayed() < games) session.frame();
    };
    sessionUntil(first);
    const double afterFirst = residentBytes();
    sessionUntil(last);
    const double afterLast = residentBytes();
    row("mode 1 with stray taps: growth from " + std::to_string(first) + " to " +
            std::to_string(last) + " games, MB",
        format("%.2f", (afterLast - afterFirst) / mb),
        format("%.1f", afterFirst / mb) + " (" + std::to_string(first) + " games)", "<= 1",
        (afterLast - afterFirst) / mb <= 1.0);
}

void measureReplays(bool quick) {
    for (int mode = 0; mode < 2; ++mode) {
        const bench::ReplayFigures r = bench::measureReplay(mode, 10.0, quick ? 3 : 9);
        const std::string m = "mode " + std::to_string(mode);
        row("ten-minute game, " + m + ": frames from its start to its loss",
            std::to_string(r.gameFrames));
        row("ten-minute game, " + m + ": replay size, KB",
            format("%.1f", static_cast<double>(r.bytes) / 1024.0), "", "<= 64",
            r.bytes <= 64 * 1024);
        row("ten-minute game, " + m + ": headless replay and verification, one core, s (median)",
            format("%.4f", r.verifyMs / 1000.0), format("fastest %.4f", r.fastestMs / 1000.0),
            "<= 0.1", r.verifyMs <= 100.0);
        row("ten-minute game, " + m + ": verifications per second per core",
            format("%.1f", 1000.0 / r.verifyMs));
        row("ten-minute game, " + m + ": accepted, score",
            (r.accepted ? "yes, " : "no, ") + std::to_string(r.score));
    }
}

// The replay viewer on a ten-minute game of mode 0: seeks to its end and back, headless and in
// a window (software renderer), and memory over many seeks back and forth.
void measureViewerSeeks(bool quick, const bench::PrivateDisplay& display) {
    long gameFrames = 0;
    const std::string replay = bench::longGame(0, 10.0, gameFrames);
    char folder[] = "/tmp/tiltorbit-bench-XXXXXX";
    if (replay.empty() || mkdtemp(folder) == nullptr) {
        row("viewer: the ten-minute game", "could not be played");
        return;
    }
    const std::string file = std::string(folder) + "/game.replay";
    std::ofstream(file, std::ios::binary) << replay;
    const int runs = quick ? 5 : 21;
    const int trips = quick ? 100 : 1000;
    struct Where {
        bool window;
        const char* name;
        double goalMs;
    };
    for (const Where& w : {Where{false, "headless", 100.0}, Where{true, "window (Xvfb)", 100.0}}) {
        if (w.window) {
            if (!display.ok()) {
                row("viewer, window: seeks", "no display");
                continue;
            }
            setenv("DISPLAY", display.name().c_str(), 1);
            setenv("SDL_RENDER_DRIVER", "software", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        const bench::ViewerFigures v = bench::measureViewer(file, w.window, runs, trips);
        if (w.window) unsetenv("SDL_RENDER_DRIVER");
        const std::string where = std::string("viewer, ") + w.name;
        if (!v.error.empty()) {
            row(where + ": seeks", v.error);
            continue;
        }
        row(where + ": seek to the end of a ten-minute game (" + std::to_string(v.frames) +
                " frames) and show it, ms (median)",
            format("%.1f", v.seekEndMs), format("fastest %.1f", v.seekEndFastestMs),
            "< " + format("%.0f", w.goalMs), v.seekEndMs < w.goalMs);
        row(where + ": seek back to its start (a fresh run) and show it, ms (median)",
            format("%.1f", v.seekBackMs));
        row(where + ": resident memory after 10 and " + std::to_string(v.roundTrips) +
                " seeks to the end and back, MB",
            format("%.1f", v.residentAfterAllMB), format("%.1f", v.residentAfterFewMB) + " (10)",
            "growth <= 2", v.residentAfterAllMB - v.residentAfterFewMB <= 2.0);
        row(where + ": the end after a seek is the end played to (dump)",
            v.sameAsPlayed ? "yes" : "no", "", "yes", v.sameAsPlayed);
    }
    std::remove(file.c_str());
    rmdir(folder);
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool ratioOnly = false;
    bool replaysOnly = false;
    bool memoryOnly = false;
    bool viewerOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--ratio") == 0) {
            ratioOnly = true;
        } else if (std::strcmp(argv[i], "--replays") == 0) {
            replaysOnly = true;
        } else if (std::strcmp(argv[i], "--memory") == 0) {
            memoryOnly = true;
        } else if (std::strcmp(argv[i], "--viewer") == 0) {
            viewerOnly = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--quick] [--ratio] [--replays] [--memory] [--viewer]\n",
                         argv[0]);
            return 2;
        }
    }
    std::fprintf(stderr, "tiltorbit_bench: %u cores%s\n", std::thread::hardware_concurrency(),
                 quick ? ", quick" : "");
    const std::time_t startedAt = std::time(nullptr);
    const std::string loadAtStart = loadAverage();
    if (ratioOnly) {
        measurePhysicsRatio(quick);
    } else if (replaysOnly) {
        measureReplays(quick);
    } else if (memoryOnly) {
        measureMemory(quick);
    } else if (viewerOnly) {
        const bench::PrivateDisplay display("1200x2000x24");
        measureViewerSeeks(quick, display);
    } else {
        // Memory first: the later rows load more (drawing, a window) into this process.
        measureMemory(quick);
        measureFrameRates(quick);
        measureSoftwareDrawing(quick);
        measurePhysicsRatio(quick);
        const bench::PrivateDisplay display("1200x2000x24");
        measureWindow(quick, display);
        measureStartUp(quick, display);
        measureReplays(quick);
        measureViewerSeeks(quick, display);
    }

    std::printf("%s", machineLines(startedAt, loadAtStart).c_str());
    std::printf(
        "| measurement | value | reference, same run | goal | met |\n|---|---:|---:|---|---|\n");
    for (const Row& r : g_rows) {
        std::printf("| %s | %s | %s | %s | %s |\n", r.what.c_str(), r.value.c_str(),
                    r.reference.c_str(), r.goal.c_str(), r.met.c_str());
    }
    return 0;
}
