#include "tests/longrun/game_session.h"

#include "platform/backends.h"

namespace longrun {

GameSession::GameSession(std::uint32_t seed, player::AutoplayDef def) : player_(std::move(def)) {
    runner::Options options;
    options.headless = true;
    options.seed = seed;
    app::StartupDef startup;
    startup.backend = platform::createHeadlessPlatform({});
    startup.assetsDir = TILT_ASSETS_DIR;
    startup.frames = -1;  // the tests decide when to stop
    startup.quietLog = true;
    startup.sources.push_back(&player_);
    // The checker sees start-up too (the title scene's push).
    startup.engineMade = [this](engine::Engine& engine, game::Game& game) {
        checker_ = std::make_unique<InvariantChecker>(engine, game);
    };
    run_ = app::startUp(options, std::move(startup)).run;
}

GameSession::~GameSession() {
    run_.reset();
}

void GameSession::frame() {
    // Headless, a step runs one frame, none once the application has ended.
    runner::Runner& runner = run_->runner();
    const int before = runner.frame();
    runner.step();
    if (runner.frame() > before) checker_->afterFrame();
}

}  // namespace longrun
