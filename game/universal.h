// The state that every scene of one run shares: the mode, the scores, the best scores, the games
// played, the game flags, the ball's colour at the loss, the advertising alternation and the
// free-life flags. A plain object, owned by the run's game state (game/game.h) and reached
// through what the scenes are handed; all zero when made. Three of its members are mirrored in
// the persistent store under the keys below.
#pragma once

#include <cstdint>

struct Universal {
    // A mode-1 turn is running; mode-1 taps wait for it.
    bool TOUCH_LOCK = false;
    // Score of the game in progress, mode 0.
    std::int32_t SCORE = 0;
    // Best score, mode 0 ("HIGHSCORE").
    std::int32_t HIGH_SCORE = 0;
    // Lost games ("GAMESPLAYED").
    std::int32_t GAMESPLAYED = 0;
    // The ball's colour tag (8..14) when the game was lost.
    std::int32_t BALL_TAG = 0;
    // The game in progress has been lost.
    bool GAME_OVER = false;
    // The mode, 0 or 1.
    std::int32_t GAME_STATE = 0;
    // Score of the game in progress, mode 1.
    std::int32_t SCORETWO = 0;
    // Best score, mode 1 ("HIGHSCORETWO").
    std::int32_t HIGH_SCORETWO = 0;
    // 0 or 1: which advertising request comes next.
    std::int32_t AD_COUNT = 0;
    // The next play scene continues the lost game's score.
    bool REWARD_USED = false;
    // The free life was taken for the score in progress.
    bool REWARD_PRESSED = false;
};

// Saved records.
constexpr const char* kKeyGamesPlayed = "GAMESPLAYED";
constexpr const char* kKeyHighScore = "HIGHSCORE";
constexpr const char* kKeyHighScoreTwo = "HIGHSCORETWO";

// The colour scheme of the play scene: sides carry tags 1..7, the ball its colour as a tag
// 8..14, a ball with tag b matches the side with tag b - 7; the floor has tag 0.
namespace colours {
constexpr int kFloorTag = 0;
constexpr int kFirstSideTag = 1;
constexpr int kFirstBallTag = 8;  // green
constexpr int kLastBallTag = 14;  // purple
constexpr int kSides = 7;
// Ball texture of ball tag 8..14 ("green.png" .. "purple.png"); null for any other tag.
const char* ballTexture(int ballTag);
// Body name in the shape file of side tag 1..7 ("heptagon", "heptagon2" .. "heptagon7").
const char* sideBodyName(int sideTag);
}  // namespace colours
