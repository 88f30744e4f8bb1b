#include "bench/physics_ratio.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "bench/bare_space.h"
#include "bench/game_loop.h"
#include "engine/director.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"
#include "game/game.h"

namespace bench {
namespace {

// This thread's CPU time, nanoseconds.
double cpuNs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Pins this thread to the core it runs on while it lives (the cores it had come back after:
// the rows after this one start processes, which would inherit it). core() is -1 when it could
// not pin.
class PinnedToOneCore {
public:
    PinnedToOneCore() {
        if (sched_getaffinity(0, sizeof before_, &before_) != 0) return;
        const int cpu = sched_getcpu();
        if (cpu < 0) return;
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(cpu, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) cpu_ = cpu;
    }
    ~PinnedToOneCore() {
        if (cpu_ >= 0) sched_setaffinity(0, sizeof before_, &before_);
    }
    PinnedToOneCore(const PinnedToOneCore&) = delete;
    PinnedToOneCore& operator=(const PinnedToOneCore&) = delete;
    int core() const { return cpu_; }

private:
    cpu_set_t before_{};
    int cpu_ = -1;
};

// The angle of the running play scene's sides in Chipmunk's sense (radians, counter-clockwise),
// read from its first side (tag 1, the one with a body); `last` while no play scene runs.
double sideAngle(engine::Engine& engine, double last, bool* playing = nullptr) {
    const engine::Scene* scene = engine.director().runningScene();
    if (playing != nullptr) *playing = scene != nullptr && scene->name() == "GameScene";
    if (scene == nullptr || scene->name() != "GameScene") return last;
    for (const auto& layer : scene->children()) {
        for (const auto& node : layer->children()) {
            if (node->tag() == 1 && node->physicsBody() != nullptr)
                return -static_cast<double>(node->worldRotation()) * M_PI / 180.0;
        }
    }
    return last;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0.0;
    const double at = p * static_cast<double>(sorted.size() - 1);
    const auto below = static_cast<std::size_t>(std::floor(at));
    const std::size_t above = std::min(below + 1, sorted.size() - 1);
    return sorted[below] + (sorted[above] - sorted[below]) * (at - static_cast<double>(below));
}

// Keeps standard error off the screen while it lives (Debian's Chipmunk, built with its debug
// checks, now and then warns about its collision iterations).
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(2);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, 2);
        close(devNull);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

}  // namespace

// Not inlined: callgrind counts each by its name.
__attribute__((noinline)) void engineChunk(GameLoop& game, int frames) {
    for (int i = 0; i < frames; ++i) game.frame();
}

__attribute__((noinline)) void bareChunk(BareSpace& bare, const double* angles, int steps) {
    for (int i = 0; i < steps; ++i) bare.step(angles[i]);
}

RatioResult measureRatio(const RatioDef& def) {
    RatioResult result;
    const long total = def.warmUpFrames + static_cast<long>(def.chunks) * def.chunkFrames;
    result.frames = static_cast<long>(def.chunks) * def.chunkFrames;
    const PinnedToOneCore pinned;
    result.cpu = pinned.core();
    QuietStderr quiet;

    // The first run: the player's input and the sides' angle after each frame.
    PlayerInput input;
    std::vector<double> angles(static_cast<std::size_t>(total));
    long playStart = -1;                   // the first frame (index) that ends in the play scene
    std::vector<long> engineBounceFrames;  // the frames (index) in which a point was scored
    int scoreBefore = 0;
    {
        GameLoop first(1, silentPlayer(0));
        first.recordInput(&input);
        double angle = 0.0, playerNs = 0.0, tickNs = 0.0;
        int turning = 0;
        for (long f = 0; f < total; ++f) {
            first.timedFrame(playerNs, tickNs);
            bool playing = false;
            const double next = sideAngle(first.engine(), angle, &playing);
            if (playing && playStart < 0) playStart = f;
            if (f >= def.warmUpFrames && next != angle) ++turning;
            angles[static_cast<std::size_t>(f)] = angle = next;
            const int score = first.game().universal().SCORE;
            if (f >= def.warmUpFrames && score > scoreBefore) engineBounceFrames.push_back(f);
            scoreBefore = score;
        }
        result.playerNsPerFrame = playerNs / static_cast<double>(total);
        result.turningPercent =
            static_cast<int>(std::lround(100.0 * turning / static_cast<double>(result.frames)));
    }
    if (playStart < 0 || playStart >= def.warmUpFrames) return result;

    // The second run, given the same input; the bare space from the play scene's first frame.
    GameLoop game(1, silentPlayer(0));
    game.replayInput(&input);
    for (int f = 0; f < def.warmUpFrames; ++f) game.frame();  // not counted as a chunk
    result.sameTurns =
        sideAngle(game.engine(), 0.0) == angles[static_cast<std::size_t>(def.warmUpFrames - 1)];
    BareSpace bare(def.shapeFile);
    for (long f = playStart; f < def.warmUpFrames; ++f)
        bare.step(angles[static_cast<std::size_t>(f)]);

    std::vector<double> engineNs, bareNs;
    for (int c = 0; c < def.chunks && result.sameTurns; ++c) {
        const long from = def.warmUpFrames + static_cast<long>(c) * def.chunkFrames;
        const double* chunk = angles.data() + from;
        double e = 0.0, b = 0.0;
        auto timeEngine = [&] {
            const double t0 = cpuNs();
            engineChunk(game, def.chunkFrames);
            e = cpuNs() - t0;
        };
        auto timeBare = [&] {
            const double t0 = cpuNs();
            bareChunk(bare, chunk, def.chunkFrames);
            b = cpuNs() - t0;
        };
        if (c % 2 == 0) {
            timeEngine();
            timeBare();
        } else {
            timeBare();
            timeEngine();
        }
        result.sameTurns = sideAngle(game.engine(), 0.0) ==
                           angles[static_cast<std::size_t>(from + def.chunkFrames - 1)];
        engineNs.push_back(e / def.chunkFrames);
        bareNs.push_back(b / def.chunkFrames);
        result.ratios.push_back(e / b);
    }

    // The bounces, untimed: another bare space over all the angles, each kick's frame kept.
    std::vector<long> bareBounceFrames;
    {
        BareSpace check(def.shapeFile);
        for (long f = playStart; f < total; ++f) {
            const int before = check.bounces();
            check.step(angles[static_cast<std::size_t>(f)]);
            if (f >= def.warmUpFrames && check.bounces() > before) bareBounceFrames.push_back(f);
        }
    }
    result.engineBounces = static_cast<int>(engineBounceFrames.size());
    result.bareBounces = static_cast<int>(bareBounceFrames.size());
    result.bouncesApart = 0;
    for (std::size_t i = 0; i < std::max(engineBounceFrames.size(), bareBounceFrames.size()); ++i) {
        const bool both = i < engineBounceFrames.size() && i < bareBounceFrames.size();
        if (!both || engineBounceFrames[i] != bareBounceFrames[i]) ++result.bouncesApart;
    }
    std::sort(result.ratios.begin(), result.ratios.end());
    std::sort(engineNs.begin(), engineNs.end());
    std::sort(bareNs.begin(), bareNs.end());
    result.median = percentile(result.ratios, 0.5);
    result.low = percentile(result.ratios, 0.1);
    result.high = percentile(result.ratios, 0.9);
    result.engineNsPerFrame = percentile(engineNs, 0.5);
    result.bareNsPerStep = percentile(bareNs, 0.5);
    return result;
}

}  // namespace bench
