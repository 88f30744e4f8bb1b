// The two modes of play as a table, one row per value of Universal::GAME_STATE: where a mode
// keeps its score and its best score, the store key of the best score, its two point sounds, how
// its taps turn the heptagon, and what the results screen logs and plays for it.
//
// Invariants:
// - kModes[i] describes GAME_STATE == i: mode 0, then mode 1.
// - currentMode() is null for any other GAME_STATE value; every step that depends on the mode
//   then does nothing (no score reset, no score text, no turn, no point, no mode button, no
//   share, no mode switch).
// - The rows name Universal's members (member pointers), not one run's values: the table is
//   constant data shared by every run; a run reads its own values through its own Universal.
#pragma once

#include <array>
#include <cstdint>

#include "game/universal.h"

// One turn of the heptagon that a tap starts.
struct Turn {
    float degrees;    // positive is clockwise; one side is 360/7
    float seconds;    // duration of the turn
    const char* log;  // debug line written for every such tap, refused or not; null for none
};

// How a mode's taps turn the heptagon.
struct TapScheme {
    Turn right;            // a tap right of the middle line (x > W / 2)
    Turn left;             // a tap left of it (x < W / 2)
    bool middleTurns;      // a tap exactly on the middle line turns by `right`; else nothing
    bool oneAtATime;       // a tap is refused while a turn runs (TOUCH_LOCK, opened at its end)
    bool stopsAtGameOver;  // taps do nothing once GAME_OVER is set
};

struct Mode {
    std::int32_t state;                      // the GAME_STATE value of this row
    std::int32_t Universal::*score;          // the score of the game in progress
    std::int32_t Universal::*best;           // the best score
    const char* bestKey;                     // the store key of the best score
    std::array<const char*, 2> pointSounds;  // the 1st, 3rd ... point; the 2nd, 4th ...
    TapScheme taps;                          // how taps turn the heptagon
    const char* resultsLog;                  // logged when the results screen shows the mode
    const char* switchSound;                 // played when the mode button switches to it
    std::int32_t next;                       // the mode the mode button switches to
};

// Mode 0: every tap turns the same way. Mode 1: the tapped half chooses the direction.
extern const std::array<Mode, 2> kModes;

// The row of `u.GAME_STATE`, or null when it holds neither 0 nor 1.
const Mode* currentMode(const Universal& u);
