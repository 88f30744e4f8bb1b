// A whole game in this process, as the binary runs it headless and made by the same start-up
// (app/startup.h): an engine on a given backend with the build's assets and an in-memory store,
// the application and the built-in player, stepped by the same runner as the binary. No trace,
// no observers: what a headless run costs.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/startup.h"
#include "engine/engine.h"
#include "player/autoplay.h"
#include "runner/run.h"

namespace bench {

// The player's input of a whole run, frame by frame: what a run gave, to give it again.
struct PlayerInput {
    std::vector<std::pair<int, engine::InputEvent>> events;  // (frame, event), frames rising
};

// Hands the player's input on, adding the time the player took to a total when asked to; or
// keeps it (`record`), or hands out kept input instead of asking the player (`replay`).
class TimedPlayer : public engine::InputSource {
public:
    explicit TimedPlayer(player::Autoplayer& player) : player_(player) {}
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override;

    // Null (the default): not timed; else nanoseconds are added to *total.
    double* total = nullptr;
    // Not null: each event the player gives is added here (not owned).
    PlayerInput* record = nullptr;
    // Not null: the player is not asked; these events go out at their frames (not owned).
    const PlayerInput* replay = nullptr;

private:
    player::Autoplayer& player_;
    std::size_t next_ = 0;  // the first event of `replay` not given yet
};

class GameLoop {
public:
    // `platform` null: the headless backend at the design size (engine::kDesignScreen).
    // `extra` (not owned; may be null) is asked for input after the player, every frame.
    GameLoop(std::uint32_t seed, player::AutoplayDef def,
             std::unique_ptr<engine::Platform> platform = nullptr,
             engine::InputSource* extra = nullptr);
    ~GameLoop();

    // One step of the runner: the frames the platform has due (headless: one), each with the
    // player looking and tapping, then the engine's tick.
    void frame();
    // One frame with the two halves timed apart, nanoseconds added to the totals.
    void timedFrame(double& playerNs, double& tickNs);

    // The player's input kept (`record`) or given again instead of the player (`replay`), as
    // TimedPlayer's; null (the default) for neither. Set before the first frame.
    void recordInput(PlayerInput* record) { timed_.record = record; }
    void replayInput(const PlayerInput* replay) { timed_.replay = replay; }

    engine::Engine& engine() { return run_->engine(); }
    // The run's game state (its scores among it).
    game::Game& game() { return run_->game(); }
    player::Autoplayer& player() { return player_; }
    int frames() const { return run_->runner().frame(); }

private:
    player::Autoplayer player_;
    TimedPlayer timed_{player_};
    std::unique_ptr<app::GameRun> run_;  // goes first: it asks the player
};

// A player that never reports (benchmarks print their own table).
player::AutoplayDef silentPlayer(int mode, int loseAtScore = 0);

}  // namespace bench
