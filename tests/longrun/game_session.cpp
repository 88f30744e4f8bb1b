#include "tests/longrun/game_session.h"

#include "game/universal.h"
#include "platform/backends.h"

namespace longrun {

GameSession::GameSession(std::uint32_t seed, player::AutoplayDef def) : player_(std::move(def)) {
    Universal::reset();
    engine::EngineDef edef;
    edef.seed = seed;
    edef.assetsDir = TILT_ASSETS_DIR;
    engine_ = std::make_unique<engine::Engine>(platform::createHeadlessPlatform({}), edef);
    engine_->log().setQuiet(true);
    checker_ = std::make_unique<InvariantChecker>(*engine_);
    engine_->launch(&app_);
    runner::RunPlan plan;
    plan.sources.push_back(&player_);
    runner_ = std::make_unique<runner::Runner>(*engine_, std::move(plan));
}

GameSession::~GameSession() {
    runner_.reset();
    engine_.reset();
    Universal::reset();
}

void GameSession::frame() {
    // Headless, a step runs one frame, none once the application has ended.
    const int before = runner_->frame();
    runner_->step();
    if (runner_->frame() > before) checker_->afterFrame();
}

}  // namespace longrun
