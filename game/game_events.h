// What the game tells its host happened, as typed events: a game started, a point, a game lost,
// a free life used. The scenes emit them through the run's game state (game/game.h); the host's
// readers (the best-game files, the score client, the verifier, the trace) listen there and infer
// nothing from scene names or trace lines.
//
// Invariants:
// - `mode` is the GAME_STATE value of the game (0 or 1); no event is emitted for a GAME_STATE
//   that is no mode.
// - Each game emits one GameStarted, then its points in order, then at most one GameLost, all in
//   the frames they happen; a FreeLifeUsed comes after that GameLost, and the next GameStarted
//   then continues its score (freeLife).
#pragma once

#include <cstdint>
#include <variant>

namespace game {

// A play scene began a game: from 0, or from the lost game's score on a free life. Emitted as
// the scene starts its game, before it sets any shared value: Universal then holds what the game
// starts from, which is what the replay of one game keeps.
struct GameStarted {
    std::int32_t mode = 0;
    std::int32_t score = 0;  // the score it starts from
    bool freeLife = false;   // it continues the lost game's score
    std::uint32_t seed = 0;  // the random source's seed for this game (0 when the run gives none)
};

// The ball met the side of its colour: one point.
struct PointScored {
    std::int32_t mode = 0;
    std::int32_t score = 0;  // the score with this point
};

// The ball met anything else: the game is over (the results scene comes in this frame). Or the
// back key ended the run during the game (`ended`): it counts as lost where it stood, and no
// results scene comes.
struct GameLost {
    std::int32_t mode = 0;
    std::int32_t score = 0;  // what the game reached
    bool newBest = false;    // above the mode's best score before it (and now saved as it)
    bool ended = false;      // the back key ended it before the ball decided
};

// The results screen's free-life button: the next game continues this score.
struct FreeLifeUsed {
    std::int32_t mode = 0;
    std::int32_t score = 0;  // the lost game's score, which the next game continues
};

using GameEvent = std::variant<GameStarted, PointScored, GameLost, FreeLifeUsed>;

// The event's kind as the trace names it: "started", "point", "lost", "free_life".
const char* kindOf(const GameEvent& event);

}  // namespace game
