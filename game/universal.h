// The state that every scene shares: the mode, the scores, the best scores, the games played,
// the game flags, the ball's colour at the loss, the advertising alternation and the free-life
// flags. Plain static members, read and written directly by the scenes; all zero at start.
// Three of them are mirrored in the persistent store under the keys below. Each thread has its
// own copy, so games run on several threads at once (replays verified by a worker pool) never
// share a score; one game runs on one thread. They are defined here, constant-initialised, so that
// every use reads the thread's copy directly rather than through a TLS wrapper call (the
// sanitizer build takes that call's result for a null pointer).
#pragma once

#include <cstdint>

struct Universal {
    Universal() = delete;

    // A mode-1 turn is running; mode-1 taps wait for it.
    static inline thread_local bool TOUCH_LOCK = false;
    // Score of the game in progress, mode 0.
    static inline thread_local std::int32_t SCORE = 0;
    // Best score, mode 0 ("HIGHSCORE").
    static inline thread_local std::int32_t HIGH_SCORE = 0;
    // Lost games ("GAMESPLAYED").
    static inline thread_local std::int32_t GAMESPLAYED = 0;
    // The ball's colour tag (8..14) when the game was lost.
    static inline thread_local std::int32_t BALL_TAG = 0;
    // The game in progress has been lost.
    static inline thread_local bool GAME_OVER = false;
    // The mode, 0 or 1.
    static inline thread_local std::int32_t GAME_STATE = 0;
    // Score of the game in progress, mode 1.
    static inline thread_local std::int32_t SCORETWO = 0;
    // Best score, mode 1 ("HIGHSCORETWO").
    static inline thread_local std::int32_t HIGH_SCORETWO = 0;
    // 0 or 1: which advertising request comes next.
    static inline thread_local std::int32_t AD_COUNT = 0;
    // The next play scene continues the lost game's score.
    static inline thread_local bool REWARD_USED = false;
    // The free life was taken for the score in progress.
    static inline thread_local bool REWARD_PRESSED = false;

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
