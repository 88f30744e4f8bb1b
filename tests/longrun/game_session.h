// One whole game in this process, as the binary runs it headless and made by the same start-up
// (app/startup.h): an engine on the headless backend with the build's assets and an in-memory
// store, the application, the built-in player feeding its taps through the binary's runner, and
// the invariant checker looking at every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "app/startup.h"
#include "engine/engine.h"
#include "player/autoplay.h"
#include "runner/run.h"
#include "tests/longrun/invariants.h"

namespace longrun {

class GameSession {
public:
    // Starts the application with `seed`; the player plays as `def` says.
    GameSession(std::uint32_t seed, player::AutoplayDef def);
    ~GameSession();

    // One frame (one step of the headless runner): the player looks and taps, the engine
    // ticks, the checker checks.
    void frame();
    // Frames run so far.
    int frames() const { return run_->runner().frame(); }

    engine::Engine& engine() { return run_->engine(); }
    player::Autoplayer& player() { return player_; }
    InvariantChecker& checker() { return *checker_; }

private:
    player::Autoplayer player_;
    std::unique_ptr<InvariantChecker> checker_;
    std::unique_ptr<app::GameRun> run_;  // goes first: it asks the player, its engine the checker
};

}  // namespace longrun
