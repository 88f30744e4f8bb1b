// tiltorbit's benchmarks, one program printing one table:
//   cmake --build build --target bench && ./build/bench/tiltorbit_bench [--quick] [--ratio]
// (--ratio: only the engine-against-bare-Chipmunk rows, e.g. to count them under callgrind)
// - game frames per second of real time, headless, the built-in player playing, without drawing
//   and with software drawing at the design size (750 x 1334) and at 1080 x 1920;
// - a software frame of play at 1080 x 1920 with the heptagon at rest turned, drawn the old way
//   (fill over the clear, the heptagon turned every frame) and with each shortcut of the drawer;
// - the cost of one engine frame of play against stepping the same Chipmunk space alone, both
//   turning their sides in the same steps;
// - start-up time of the binary to its first drawn frame, headless and in a window (under Xvfb
//   when there is no display and Xvfb is installed);
// - resident memory after 10 and after 2,000 games.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bare_space.h"
#include "bench/drawing_platform.h"
#include "bench/game_loop.h"
#include "engine/design.h"
#include "engine/director.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) {
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Row {
    std::string what;
    std::string value;
    std::string goal;
};
std::vector<Row> g_rows;

void row(const std::string& what, const std::string& value, const std::string& goal = "") {
    g_rows.push_back({what, value, goal});
    std::fprintf(stderr, "  %s: %s\n", what.c_str(), value.c_str());
}

std::string format(const char* fmt, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}

// Resident memory of this process, bytes.
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Frames per second of a perfect mode-0 game, drawing every frame at `pixels` unless empty.
double framesPerSecond(int frames, engine::Size pixels = {}) {
    std::unique_ptr<engine::Platform> platform;
    if (pixels.width > 0.0f) platform = std::make_unique<bench::DrawingPlatform>(pixels);
    bench::GameLoop game(1, bench::silentPlayer(0), std::move(platform));
    for (int i = 0; i < 120; ++i) game.frame();  // past the title, into play
    const auto t0 = Clock::now();
    for (int i = 0; i < frames; ++i) game.frame();
    return frames / secondsSince(t0);
}

void measureFrameRates(bool quick) {
    const double plain = framesPerSecond(quick ? 60000 : 300000);
    row("headless frames/s, autoplay, no drawing", format("%.0f", plain), ">= 50000");
    const double drawn = framesPerSecond(quick ? 600 : 3000, engine::kDesignScreen);
    row("headless frames/s, autoplay, software drawing " + format("%.0f", engine::kDesignWidth) +
            "x" + format("%.0f", engine::kDesignHeight),
        format("%.0f", drawn));
    const double tall = framesPerSecond(quick ? 600 : 3000, {1080.0f, 1920.0f});
    row("headless frames/s, autoplay, software drawing 1080x1920", format("%.0f", tall), ">= 60");
}

// One software frame of play at 1080 x 1920: the play scene's draw list with the heptagon at
// rest three sides round, drawn the old way and with each shortcut of the drawer.
void measureSoftwareFrame(bool quick) {
    bench::GameLoop game(1, bench::silentPlayer(0));
    for (int i = 0; i < 120; ++i) game.frame();  // past the title, into play
    engine::DrawList frame = game.engine().buildDrawList();
    for (engine::DrawCommand& c : frame.commands) {
        if (c.texture == "heptagon.png") c.rotation = 3.0f * 360.0f / 7.0f;
    }
    const int frames = quick ? 60 : 300;
    const engine::Size pixels{1080.0f, 1920.0f};
    struct Way {
        const char* what;
        platform::DrawOptions options;
    };
    const Way ways[] = {
        {"software frame 1080x1920, heptagon turned, fill and turn every frame, ms",
         {false, false}},
        {"software frame 1080x1920, heptagon turned, fill by the clear, ms", {true, false}},
        {"software frame 1080x1920, heptagon turned, clear and kept turned picture, ms",
         {true, true}},
    };
    for (const Way& w : ways) {
        row(w.what,
            format("%.2f",
                   bench::softwareFrameMs(frame, pixels, TILT_ASSETS_DIR, w.options, frames)),
            w.options.ownTurns ? "< 16.7 (60 frames/s)" : "");
    }
}

// The angle of the running play scene's sides in Chipmunk's sense (radians, counter-clockwise),
// read from its first side (tag 1, the one with a body); `last` while no play scene runs.
double sideAngle(engine::Engine& engine, double last) {
    const engine::Scene* scene = engine.director().runningScene();
    if (scene == nullptr || scene->name() != "GameScene") return last;
    for (const auto& layer : scene->children()) {
        for (const auto& node : layer->children()) {
            if (node->tag() == 1 && node->physicsBody() != nullptr)
                return -static_cast<double>(node->worldRotation()) * M_PI / 180.0;
        }
    }
    return last;
}

// The engine's play frames against the same physics as a bare Chipmunk space, driven by the same
// turns: the engine plays a block of frames while the sides' angle after each one is recorded,
// then the bare space replays that block, block after block, so that both walls move in the same
// steps and a change in the machine's load falls on both alike.
void measurePhysicsRatio(bool quick) {
    constexpr int kBlock = 1000;
    const int blocks = quick ? 30 : 200;
    bench::GameLoop game(1, bench::silentPlayer(0));
    for (int i = 0; i < 120; ++i) game.frame();

    // Debian's Chipmunk is built with debug checks and now and then warns about its collision
    // iterations; those lines are kept off the screen while it runs.
    std::fflush(stderr);
    const int savedStderr = dup(2);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, 2);

    double angle = sideAngle(game.engine(), 0.0);
    bench::BareSpace bare;
    for (int i = 0; i < 120; ++i) bare.step(angle);
    std::vector<double> turns(kBlock);
    double playerNs = 0.0, tickNs = 0.0, bareNs = 0.0;
    int turningSteps = 0;
    for (int b = 0; b < blocks; ++b) {
        for (double& at : turns) {
            game.timedFrame(playerNs, tickNs);
            const double next = sideAngle(game.engine(), angle);
            if (next != angle) ++turningSteps;
            at = angle = next;
        }
        const auto t0 = Clock::now();
        for (const double at : turns) bare.step(at);
        bareNs += secondsSince(t0) * 1e9;
    }
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    close(devNull);

    const double frames = static_cast<double>(blocks) * kBlock;
    const double tickUs = tickNs / frames / 1000.0;
    const double bareUs = bareNs / frames / 1000.0;
    row("engine frame of play (tick), microseconds", format("%.2f", tickUs));
    row("bare Chipmunk space step, same turns, microseconds", format("%.2f", bareUs));
    row("engine frame / bare step", format("%.2f", tickUs / bareUs), "< 1.5");
    row("steps with turning sides (both), %", format("%.0f", 100.0 * turningSteps / frames));
    row("built-in player, microseconds per frame", format("%.2f", playerNs / frames / 1000.0));
}

// Runs `args` and waits; wall-clock seconds, or a negative value when it failed.
double timeRun(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
    for (const std::string& e : extraEnv) envStore.push_back(e);
    std::vector<char*> envp;
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto t0 = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double s = secondsSince(t0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? s : -1.0;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1.0 : v[v.size() / 2];
}

void measureStartUp(bool quick) {
    const int runs = quick ? 3 : 7;
    const std::string bin = TILT_BINARY;
    const std::string png = "/tmp/tiltorbit_bench_" + std::to_string(getpid()) + ".png";
    std::vector<double> headless;
    for (int i = 0; i < runs; ++i) {
        headless.push_back(timeRun({bin, "--headless", "--frames", "1", "--seed", "1", "--assets",
                                    TILT_ASSETS_DIR, "--screenshot", png},
                                   {}));
    }
    std::remove(png.c_str());
    const double h = median(headless);
    row("start-up to first drawn frame, headless (screenshot), ms",
        h < 0 ? "failed" : format("%.1f", h * 1000.0));

    // A window: the display there is, or a private Xvfb.
    std::vector<std::string> env;
    pid_t xvfb = 0;
    if (!std::getenv("DISPLAY") && access("/usr/bin/Xvfb", X_OK) == 0) {
        const std::string display = ":" + std::to_string(90 + getpid() % 100);
        const char* argv[] = {"/usr/bin/Xvfb", display.c_str(), "-screen", "0",
                              "1280x1400x24",  "-nolisten",     "tcp",     nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawn(&xvfb, argv[0], &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            xvfb = 0;
        posix_spawn_file_actions_destroy(&actions);
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        env.push_back("DISPLAY=" + display);
        env.push_back("SDL_AUDIODRIVER=dummy");
    }
    std::vector<double> windowed;
    const std::string store = "/tmp/tiltorbit_bench_" + std::to_string(getpid()) + ".json";
    if (std::getenv("DISPLAY") || xvfb) {
        for (int i = 0; i < runs; ++i) {
            windowed.push_back(timeRun({bin, "--frames", "1", "--seed", "1", "--assets",
                                        TILT_ASSETS_DIR, "--store", store},
                                       env));
        }
    }
    std::remove(store.c_str());
    if (xvfb) {
        kill(xvfb, SIGTERM);
        waitpid(xvfb, nullptr, 0);
    }
    const double w = median(windowed);
    row(std::string("start-up to first drawn frame, window") + (xvfb ? " (Xvfb)" : "") + ", ms",
        w < 0 ? "not measured" : format("%.1f", w * 1000.0));
}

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
        format("%.2f", (afterMany - after10) / mb), "<= 2");
    row("live scenes after " + std::to_string(many) + " games",
        format("%.0f", game.engine().director().liveScenes()));
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = false;
    bool ratioOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--quick") == 0) {
            quick = true;
        } else if (std::strcmp(argv[i], "--ratio") == 0) {
            ratioOnly = true;
        } else {
            std::fprintf(stderr, "usage: %s [--quick] [--ratio]\n", argv[0]);
            return 2;
        }
    }
    std::fprintf(stderr, "tiltorbit_bench: %u cores%s\n", std::thread::hardware_concurrency(),
                 quick ? ", quick" : "");
    if (ratioOnly) {
        measurePhysicsRatio(quick);
    } else {
        measureFrameRates(quick);
        measureSoftwareFrame(quick);
        measurePhysicsRatio(quick);
        measureStartUp(quick);
        measureMemory(quick);
    }

    std::printf("| measurement | value | goal |\n|---|---:|---|\n");
    for (const Row& r : g_rows)
        std::printf("| %s | %s | %s |\n", r.what.c_str(), r.value.c_str(), r.goal.c_str());
    return 0;
}
