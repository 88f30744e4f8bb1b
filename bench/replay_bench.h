// Replays of ten-minute games: how many bytes one takes and how long it takes to replay and
// verify headless on one core (the score server's work per submitted score).
#pragma once

#include <string>

namespace bench {

struct ReplayFigures {
    int mode = 0;
    long gameFrames = 0;     // frames from the game's start to its loss
    std::size_t bytes = 0;   // the lost game's replay, from launch
    double verifyMs = 0.0;   // one replay::verify of it, the median of the runs
    double fastestMs = 0.0;  // the fastest run
    int score = 0;           // what the verification reached (equal to the saved best)
    bool accepted = false;
};

// Plays a game of mode `mode` with the built-in player for `minutes` of game time (then lets
// the ball fall), and verifies its replay `runs` times on this thread.
ReplayFigures measureReplay(int mode, double minutes, int runs);

// The replay of such a game (its own, from its play scene); `gameFrames`: from its start to its
// loss. Empty when it could not be played.
std::string longGame(int mode, double minutes, long& gameFrames);

}  // namespace bench
