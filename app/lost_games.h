// Records each game of a run as a replay of its own and keeps the lost ones: the last lost
// game's, for the host that submits it; the best game of each mode on disk, to be watched again
// (`tiltorbit --replay best-0.replay`: "best-M.replay" in the folder of the store file); and,
// with --record-games, every lost game as "game-N.replay" the moment it is lost. Files are
// written through the platform's persistence as the store is (an atomic replace on the desktop,
// the IndexedDB-backed folder in a browser).
//
// Invariants:
// - A game's replay starts where its play scene was built: its header says how (the rules, the
//   game's own seed, the screen, the saved records and the game state at that moment, and the
//   lost game a free life continues), its frames count from that frame, and it holds the input
//   events dispatched after the one that built the scene. It ends with the frame in which the
//   game was lost, plus "#replay game MODE SCORE" (what it reached): it replays to that loss,
//   whatever came before it in the run. Only the game being played is kept in memory.
// - A best file is written when a game is lost with a new best score of its mode. A game the
//   back key ended (GameLost::ended) is kept the same way, without a claim (it replays to the
//   same back key), and is not the last lost game: there is no loss to send.
// - Nothing is traced for a write that works; one that fails is logged, naming the file, and the
//   game goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "runner/recorder.h"

namespace app {

struct LostGamesDef {
    // What every game's header starts from: the rules version and the screen (its seed, saved
    // records, start state and free-life chain are each game's own).
    runner::RecordDef run;
    // Where the best game of each mode is kept; empty (the default): nowhere.
    std::string bestFolder;
    // Where every lost game is written as "game-N.replay" (--record-games); empty (the default):
    // nowhere.
    std::string gamesFolder;
    // The ticket the game now starting plays under ("#replay ticket"), asked as it starts;
    // unset (the default) or empty: none.
    std::function<std::string()> ticketOfGame;
    // The day of the daily challenge the game now starting plays ("#replay daily"), asked as it
    // starts; unset (the default) or empty: none.
    std::function<std::string()> dailyOfGame;
};

class LostGames {
public:
    // Listens to `game`'s games, played on `engine`. Neither is owned; the game state must
    // outlive this, the engine must not run a frame after it.
    LostGames(engine::Engine& engine, game::Game& game, LostGamesDef def);
    ~LostGames();
    LostGames(const LostGames&) = delete;
    LostGames& operator=(const LostGames&) = delete;

    // The events of frame `frame` as the engine dispatches them (its input observer).
    void input(int frame, const std::vector<engine::InputEvent>& events);

    // The replay of the last lost game; empty before the first loss.
    const std::string& lastLost() const { return lastLost_; }
    // The game state's mode and score that the last lost game reached; mode -1 before any.
    int lastLostMode() const { return lostMode_; }
    long lastLostScore() const { return lostScore_; }

    // The file of mode `mode`'s best game in `folder`: "<folder>/best-<mode>.replay".
    static std::string bestFile(const std::string& folder, int mode);
    // The file of the run's n-th lost game in `folder`: "<folder>/game-<n>.replay".
    static std::string gameFile(const std::string& folder, int n);

private:
    void started(const game::GameStarted& s);
    void lost(const game::GameLost& l);
    void write(const std::string& path, const std::string& text, const char* what);

    engine::Engine& engine_;
    game::Game& game_;
    LostGamesDef def_;
    std::size_t listener_ = 0;  // this one's listener on game_

    // The frame whose input was seen last, and its events: a game starts in the middle of them.
    int inputFrame_ = -1;
    std::vector<engine::InputEvent> inputEvents_;

    std::unique_ptr<runner::Recorder> playing_;  // the game being played; null between games
    int startFrame_ = 0;                         // the engine frame it started in
    std::uint32_t seed_ = 0;                     // its seed

    std::string lastLost_;
    int lostMode_ = -1;
    long lostScore_ = 0;
    std::uint32_t lostSeed_ = 0;
    int lostCount_ = 0;  // games lost in the run
};

// The folder of the store file `storeFile`; empty when it has none (a store in memory).
std::string dataFolderOf(const std::string& storeFile);

}  // namespace app
