// Watches a run for lost games and keeps their replays: the last lost game's, for the host that
// submits it, and the best game of each mode on disk so that it can be watched again
// (`tiltorbit --replay best-0.replay`): "best-M.replay" in the folder of the store file, written
// through the platform's persistence as the store is (an atomic replace on the desktop, the
// IndexedDB-backed folder in a browser).
//
// Invariants:
// - A lost game is the game's GameLost event (game/game_events.h), nothing inferred from scenes
//   or the trace. Its replay is the recording from launch to the end of the frame in which it
//   was lost (the results scene comes in that frame), plus "#replay game MODE SCORE" (what it
//   reached): it replays to that loss. A free life continues the score of the game before it,
//   so the session from launch holds every game the score was made in.
// - A best file is written when a game is lost with a new best score of its mode (the event's
//   newBest: the play scene saved that mode's best record as it was lost).
// - Nothing is traced for a write that works; one that fails is logged, naming the file, and the
//   game goes on.
#pragma once

#include <cstddef>
#include <string>

#include "engine/engine.h"
#include "game/game.h"
#include "runner/recorder.h"

namespace app {

class LostGames {
public:
    // Listens to `game`'s lost games, played on `engine`, for the replays of `recorder`; best
    // files go into `bestFolder` (empty: none are written). None is owned; the game state and
    // the recorder must outlive this, the engine must not run a frame after it.
    LostGames(engine::Engine& engine, game::Game& game, const runner::Recorder& recorder,
              std::string bestFolder);
    ~LostGames();
    LostGames(const LostGames&) = delete;
    LostGames& operator=(const LostGames&) = delete;

    // The replay of the last lost game; empty before the first loss.
    std::string lastLost() const;

    // The file of mode `mode`'s best game in `folder`: "<folder>/best-<mode>.replay".
    static std::string bestFile(const std::string& folder, int mode);

private:
    void lost(const game::GameLost& lost);
    std::string replayOf(long frames, int mode, int score) const;

    engine::Engine& engine_;
    game::Game& game_;
    std::size_t listener_ = 0;  // this one's listener on game_
    const runner::Recorder& recorder_;
    std::string folder_;
    long lostFrames_ = 0;  // frames up to the last loss; 0: none yet
    int lostMode_ = 0;
    int lostScore_ = 0;
};

// The folder of the store file `storeFile`; empty when it has none (a store in memory).
std::string dataFolderOf(const std::string& storeFile);

}  // namespace app
