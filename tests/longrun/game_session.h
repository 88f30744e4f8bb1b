// One whole game in this process, as the binary runs it headless: an engine on the headless
// backend with the build's assets and an in-memory store, the application, the built-in player
// feeding its taps, and the invariant checker looking at every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "app/game_app.h"
#include "engine/engine.h"
#include "player/autoplay.h"
#include "tests/longrun/invariants.h"

namespace longrun {

class GameSession {
public:
    // Starts the application with `seed`; the player plays as `def` says.
    GameSession(std::uint32_t seed, player::AutoplayDef def);
    ~GameSession();

    // One frame: the player looks and taps, the engine ticks, the checker checks.
    void frame();
    // Frames run so far.
    int frames() const { return frames_; }

    engine::Engine& engine() { return *engine_; }
    player::Autoplayer& player() { return player_; }
    InvariantChecker& checker() { return *checker_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<InvariantChecker> checker_;
    GameApp app_;
    player::Autoplayer player_;
    std::vector<engine::InputEvent> input_;
    int frames_ = 0;
};

}  // namespace longrun
