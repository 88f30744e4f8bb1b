#include "bench/replay_bench.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "app/startup.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "replay/verify.h"
#include "runner/autoplay_factory.h"

namespace bench {

namespace {

// The built-in player up to a frame, then no one: the ball soon lands on a wrong side.
class PlayerUntil : public engine::InputSource {
public:
    PlayerUntil(int mode, int until) : player_(runner::createAutoplayPlayer(mode)), until_(until) {}
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override {
        if (frame < until_) player_->collect(engine, frame, out);
    }

private:
    std::unique_ptr<engine::InputSource> player_;
    int until_;
};

}  // namespace

std::string longGame(int mode, double minutes, long& gameFramesOut) {
    const int gameFrames = static_cast<int>(minutes * 60 * 60);
    // Mode 1's player loses one game at once to switch modes; its game starts after that.
    PlayerUntil player(mode, (mode == 0 ? 30 : 122) + gameFrames);
    runner::Options options;
    options.seed = 2024;
    app::StartupDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    def.quietLog = true;
    def.backend = platform::createHeadlessPlatform({});
    def.sources.push_back(&player);
    def.frames = gameFrames + 20000;
    int lastStart = 0;
    int lossFrame = 0;
    def.engineMade = [&](engine::Engine& engine, game::Game&) {
        engine.trace().addObserver(
            [&](const engine::TraceEvent& ev) {
                const std::string scene = ev.json.value("scene", "");
                if (scene == "GameScene") lastStart = ev.frame;
                if (scene == "GameOver" && ev.frame > gameFrames) lossFrame = ev.frame;
            },
            {"push"});
    };
    app::Startup started = app::startUp(options, std::move(def));
    if (!started.run) return "";
    runner::Runner& run = started.run->runner();
    while (run.step() && lossFrame == 0) {
    }
    gameFramesOut = lossFrame - lastStart;
    return started.run->lastLostGame();
}

ReplayFigures measureReplay(int mode, double minutes, int runs) {
    ReplayFigures out;
    out.mode = mode;
    const std::string replay = longGame(mode, minutes, out.gameFrames);
    if (replay.empty()) return out;
    out.bytes = replay.size();

    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const replay::Verdict v = replay::verify(replay);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        out.accepted = v.accepted;
        out.score = v.score;
    }
    std::sort(ms.begin(), ms.end());
    out.verifyMs = ms[ms.size() / 2];
    out.fastestMs = ms.front();
    return out;
}

}  // namespace bench
