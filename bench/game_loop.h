// A whole game in this process, as the binary runs it headless: an engine on a given backend
// with the build's assets and an in-memory store, the application and the built-in player. No
// trace, no observers: what a headless run costs.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "player/autoplay.h"

namespace bench {

class GameLoop {
public:
    // `platform` null: the headless backend at 750 x 1334.
    GameLoop(std::uint32_t seed, player::AutoplayDef def,
             std::unique_ptr<engine::Platform> platform = nullptr);
    ~GameLoop();

    // One frame: the player looks and taps, then the engine ticks.
    void frame();
    // One frame with the two halves timed apart, nanoseconds added to the totals.
    void timedFrame(double& playerNs, double& tickNs);

    engine::Engine& engine() { return *engine_; }
    player::Autoplayer& player() { return player_; }
    int frames() const { return frames_; }

private:
    std::unique_ptr<engine::Engine> engine_;
    GameApp app_;
    player::Autoplayer player_;
    std::vector<engine::InputEvent> input_;
    int frames_ = 0;
};

// A player that never reports (benchmarks print their own table).
player::AutoplayDef silentPlayer(int mode, int loseAtScore = 0);

}  // namespace bench
