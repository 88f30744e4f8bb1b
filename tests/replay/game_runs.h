// Games played in-process for the replay tests: the built-in player or a script plays from
// launch, the player stopping at a given frame so that the ball soon lands on a wrong side and
// the game is lost; the run's recording and its saved records are read back.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/input_source.h"

namespace replaytest {

struct GameDef {
    // The built-in player's mode; negative: no player.
    int playerMode = 0;
    // The player taps up to this frame only.
    int playerUntil = 3000;
    // Script text (may be empty).
    std::string script;
    std::uint32_t seed = 11;
    // Frames run; the run stops at the first loss when `untilLoss`.
    int frames = 6000;
    bool untilLoss = true;
    // --store file; empty: in memory.
    std::string store;
    bool keepBest = false;
    // Where each fresh game takes its seed when a ticket is at hand; null: none.
    app::TicketSource* tickets = nullptr;
    // The day of the daily challenge the run plays (--daily-date); empty: none.
    std::string daily;
};

struct Played {
    std::string recording;     // from launch to the end of the run
    std::string lastLostGame;  // GameRun::lastLostGame()
    // Every lost game's replay in the order they were lost (--record-games' files).
    std::vector<std::string> lostGames;
    int highScore = 0;  // the store's HIGHSCORE and HIGHSCORETWO at the end
    int highScoreTwo = 0;
    int frames = 0;
};

Played play(const GameDef& def);

// A game lost, its free life taken on the results screen, and the game it continues lost again:
// two replays (lostGames), the second continuing the first. Played once.
const Played& freeLifeChain();

}  // namespace replaytest
