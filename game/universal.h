// The state that every scene shares: the mode, the scores, the best scores, the games played,
// the game flags, the ball's colour at the loss, the advertising alternation and the free-life
// flags. Plain static members, read and written directly by the scenes; all zero at start.
// Three of them are mirrored in the persistent store under the keys below.
#pragma once

#include <cstdint>

struct Universal {
    Universal() = delete;

    static bool TOUCH_LOCK;             // a mode-1 turn is running; mode-1 taps wait for it
    static std::int32_t SCORE;          // score of the game in progress, mode 0
    static std::int32_t HIGH_SCORE;     // best score, mode 0 ("HIGHSCORE")
    static std::int32_t GAMESPLAYED;    // lost games ("GAMESPLAYED")
    static std::int32_t BALL_TAG;       // the ball's colour tag (8..14) when the game was lost
    static bool GAME_OVER;              // the game in progress has been lost
    static std::int32_t GAME_STATE;     // the mode, 0 or 1
    static std::int32_t SCORETWO;       // score of the game in progress, mode 1
    static std::int32_t HIGH_SCORETWO;  // best score, mode 1 ("HIGHSCORETWO")
    static std::int32_t AD_COUNT;       // 0 or 1: which advertising request comes next
    static bool REWARD_USED;            // the next play scene continues the lost game's score
    static bool REWARD_PRESSED;         // the free life was taken for the score in progress

    // Sets every member back to zero (as at process start); for tests.
    static void reset();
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
