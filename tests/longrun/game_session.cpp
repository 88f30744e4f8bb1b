#include "tests/longrun/game_session.h"

#include "app/universal.h"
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
}

GameSession::~GameSession() {
    engine_.reset();
    Universal::reset();
}

void GameSession::frame() {
    input_.clear();
    player_.collect(*engine_, frames_, input_);
    engine_->tick(input_);
    checker_->afterFrame();
    ++frames_;
}

}  // namespace longrun
