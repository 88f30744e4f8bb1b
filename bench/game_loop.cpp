#include "bench/game_loop.h"

#include <chrono>

#include "app/universal.h"
#include "platform/backends.h"

namespace bench {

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
    input_.reserve(8);
}

GameLoop::~GameLoop() {
    engine_.reset();
    Universal::reset();
}

void GameLoop::frame() {
    input_.clear();
    player_.collect(*engine_, frames_, input_);
    engine_->tick(input_);
    ++frames_;
}

void GameLoop::timedFrame(double& playerNs, double& tickNs) {
    using Clock = std::chrono::steady_clock;
    const auto t0 = Clock::now();
    input_.clear();
    player_.collect(*engine_, frames_, input_);
    const auto t1 = Clock::now();
    engine_->tick(input_);
    const auto t2 = Clock::now();
    playerNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
    tickNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    ++frames_;
}

player::AutoplayDef silentPlayer(int mode, int loseAtScore) {
    player::AutoplayDef def;
    def.mode = mode;
    def.loseAtScore = loseAtScore;
    def.report = [](const std::string&) {};
    return def;
}

}  // namespace bench
