#include "bench/game_loop.h"

#include <chrono>

#include "game/universal.h"
#include "platform/backends.h"

namespace bench {

using Clock = std::chrono::steady_clock;

void TimedPlayer::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    if (total == nullptr) {
        player_.collect(engine, frame, out);
        return;
    }
    const auto t0 = Clock::now();
    player_.collect(engine, frame, out);
    *total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
}

GameLoop::GameLoop(std::uint32_t seed, player::AutoplayDef def,
                   std::unique_ptr<engine::Platform> platform)
    : player_(std::move(def)) {
    Universal::reset();
    if (!platform) platform = platform::createHeadlessPlatform({});
    engine::EngineDef edef;
    edef.seed = seed;
    edef.assetsDir = TILT_ASSETS_DIR;
    engine_ = std::make_unique<engine::Engine>(std::move(platform), edef);
    engine_->log().setQuiet(true);
    engine_->launch(&app_);
    runner::RunPlan plan;
    plan.sources.push_back(&timed_);
    runner_ = std::make_unique<runner::Runner>(*engine_, std::move(plan));
}

GameLoop::~GameLoop() {
    runner_.reset();
    engine_.reset();
    Universal::reset();
}

void GameLoop::frame() {
    runner_->step();
}

void GameLoop::timedFrame(double& playerNs, double& tickNs) {
    double player = 0.0;
    timed_.total = &player;
    const auto t0 = Clock::now();
    runner_->step();
    const double whole = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    timed_.total = nullptr;
    playerNs += player;
    tickNs += whole - player;
}

player::AutoplayDef silentPlayer(int mode, int loseAtScore) {
    player::AutoplayDef def;
    def.mode = mode;
    def.loseAtScore = loseAtScore;
    def.report = [](const std::string&) {};
    return def;
}

}  // namespace bench
