// Hands a run's lost games to a score server's client and tells it the mode being played
// (docs/scores.md, "The hosts").
//
// Invariants:
// - A lost game is the game's GameLost event (game/game_events.h); the host message
//   "SubmitScore", the results screen's request to a platform leaderboard for the mode-0 best,
//   plays no part. The event comes in the frame the game is lost and only arms; the replay goes at
//   the start of the next frame, when the hooks are asked as an input source, once the frame
//   that completes it is recorded (they add no input, so the trace and the recording are the
//   same with or without them).
// - "ShowLeaderboard" tells the client the mode being played before the window's card asks for
//   that mode's list (the host bridge delivers to its sinks before the platform's host).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/input_source.h"
#include "game/game.h"

namespace app {

// What the hooks call; each may be unset.
struct ScoreHooksDef {
    // A lost game's replay, to send.
    std::function<void(const std::string& replay)> submit;
    // The mode (0 or 1) whose list the card is about to show.
    std::function<void(int mode)> modeShown;
};

class ScoreHooks : public engine::InputSource {
public:
    explicit ScoreHooks(ScoreHooksDef def) : def_(std::move(def)) {}

    // Listens to `game`'s lost games and `engine`'s host messages; `lastLostGame` answers the
    // last lost game's replay (GameRun::lastLostGame). Call once per run, when the engine is made
    // (StartupDef::engineMade); neither is owned, and both must go before the hooks.
    void attach(engine::Engine& engine, game::Game& game,
                std::function<std::string()> lastLostGame);

    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override;

private:
    void heard(const std::string& json);

    ScoreHooksDef def_;
    game::Game* game_ = nullptr;  // the run attached last
    std::function<std::string()> lastLostGame_;
    bool armed_ = false;
};

}  // namespace app
