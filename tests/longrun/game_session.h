// One whole game in this process, as the binary runs it headless: an engine on the headless
// backend with the build's assets and an in-memory store, the application, the built-in player
// feeding its taps through the binary's runner, and the invariant checker looking at every
// frame.
#pragma once

#include <cstdint>
#include <memory>

#include "app/game_app.h"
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
    int frames() const { return runner_->frame(); }

    engine::Engine& engine() { return *engine_; }
    player::Autoplayer& player() { return player_; }
    InvariantChecker& checker() { return *checker_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<InvariantChecker> checker_;
    GameApp app_;
    player::Autoplayer player_;
    std::unique_ptr<runner::Runner> runner_;
};

}  // namespace longrun
