// Watches a run for lost games and keeps their replays: the last lost game's, for the host that
// submits it, and the best game of each mode on disk so that it can be watched again
// (`tiltorbit --replay best-0.replay`): "best-M.replay" in the folder of the store file, written
// through the platform's persistence as the store is (an atomic replace on the desktop, the
// IndexedDB-backed folder in a browser).
//
// Invariants:
// - A lost game's replay is the recording from launch to the end of the frame in which the
//   results scene came, plus "#replay game MODE SCORE" (what it reached): it replays to that
//   loss. A free life continues the score of the game before it, so the session from launch
//   holds every game the score was made in.
// - A best file is written when a game is lost with a new best score of its mode (the play
//   scene saved that mode's best record just before the results scene came).
// - Nothing is traced for a write that works; one that fails is logged, naming the file, and the
//   game goes on.
#pragma once

#include <string>

#include "engine/engine.h"
#include "runner/recorder.h"

namespace app {

class LostGames {
public:
    // Watches `engine`'s trace for the replays of `recorder`; best files go into `bestFolder`
    // (empty: none are written). Neither is owned; the engine must go first (it holds the
    // observer), the recorder after this.
    LostGames(engine::Engine& engine, const runner::Recorder& recorder, std::string bestFolder);

    // The replay of the last lost game; empty before the first loss.
    std::string lastLost() const;

    // The file of mode `mode`'s best game in `folder`: "<folder>/best-<mode>.replay".
    static std::string bestFile(const std::string& folder, int mode);

private:
    void seen(const std::string& event, const std::string& detail);
    std::string replayOf(long frames, int mode, int score) const;

    engine::Engine& engine_;
    const runner::Recorder& recorder_;
    std::string folder_;
    std::string bestKeySet_;  // the best record saved since the last scene came, if any
    long lostFrames_ = 0;     // frames up to the last loss; 0: none yet
    int lostMode_ = 0;
    int lostScore_ = 0;
};

// The folder of the store file `storeFile`; empty when it has none (a store in memory).
std::string dataFolderOf(const std::string& storeFile);

}  // namespace app
