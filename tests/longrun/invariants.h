// Checks the game's rules after every frame of a running game, from the trace, the host
// messages, the store and the shared game state (the checker may read the game's state; the
// player it watches may not):
// - a score rises only in a play-scene frame, by exactly the number of that mode's point sounds
//   in the frame, and falls only back to 0 when a new game starts;
// - GAME_OVER is set exactly once per game, in the frame the results scene is pushed;
// - the saved best scores never go down, and each loss leaves the best at or above the score;
// - the games-played count rises by one per lost game;
// - every host message is a JSON object {"calling_method_name": string,
//   optional "calling_method_params": object of strings} and nothing else;
// - the typed game events agree: a GameStarted with each play scene pushed, a PointScored with
//   each point sound of the mode played (its score the mode's score), a GameLost with each results
//   scene (its mode and score the game's, newBest when the saved best rose to it).
// Failures are collected (the first few kept in full) instead of stopping the run.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"

namespace longrun {

class InvariantChecker {
public:
    // Observes `engine`'s trace and host messages and `game`'s events from now on, and reads
    // `game`'s shared values; call before the app launches. Neither is owned.
    InvariantChecker(engine::Engine& engine, game::Game& game);

    // Checks the frame just ticked. Call once after every tick.
    void afterFrame();

    int failures() const { return failures_; }
    // The first failures, one line each, with their frame.
    const std::vector<std::string>& firstFailures() const { return first_; }
    int gamesStarted() const { return gameScenePushes_; }
    int gamesLost() const { return gameOverPushes_; }
    int pointsSeen() const { return points_; }
    int hostMessages() const { return hostMessages_; }

    // Whether `json` is a host message of the documented shape; `why` says what is wrong.
    static bool validHostMessage(const std::string& json, std::string& why);

private:
    void fail(const std::string& what);
    void onTrace(const engine::TraceEvent& event);
    void onGame(const game::GameEvent& event);
    void checkGameEvents(int mode, const int scores[2], const int saved[2]);

    engine::Engine& engine_;
    const Universal& u_;
    // The typed game events of the frame being checked.
    std::vector<game::GameEvent> gameEvents_;
    // What the trace showed in the frame being checked.
    int pointSounds_[2] = {0, 0};
    int pushesPlay_ = 0;
    int pushesResults_ = 0;
    std::vector<std::string> hostTexts_;
    // State after the previous frame.
    std::string scene_;
    std::string sceneAtFrameStart_;
    int score_[2] = {0, 0};
    bool gameOver_ = false;
    int bestSaved_[2] = {0, 0};
    int gamesPlayed_ = 0;
    bool lostThisGame_ = false;

    int gameScenePushes_ = 0;
    int gameOverPushes_ = 0;
    int points_ = 0;
    int hostMessages_ = 0;
    int failures_ = 0;
    std::vector<std::string> first_;
    int frame_ = 0;
};

}  // namespace longrun
