// What the server learns from playing a submitted replay, and the call that plays one.
//
// The server never trusts a number sent by a client: the score it keeps is the one a Verifier
// reads from the game it played again. A Verifier must be safe to call from several threads at
// once (the verification pool runs one per worker).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "server/figures.h"

namespace scores {

// The outcome of playing one replay.
struct Verdict {
    // True when the replay played to the end of a lost game under the current rules.
    bool accepted = false;
    // Why it was refused, one line; empty when accepted.
    std::string reason;
    // The mode of the game it played (-1: not known).
    int mode = -1;
    // The score the game reached when it was lost.
    int score = 0;
    // Frames the replay ran (60 a second).
    long frames = 0;
    // The seed the lost game played from.
    std::uint32_t seed = 0;
    // The replay's "#replay ticket" (empty: none).
    std::string ticket;
    // The day of the daily challenge the game played ("#replay daily"; its seed is that day's);
    // empty: no daily game.
    std::string daily;
    // What the verifier saw of the game's inputs, for its figures (server/figures.h).
    GameInputs inputs;
};

// Plays a replay's text and says what it proves. Thread-safe; may throw (the pool turns an
// exception into a refusal).
using Verifier = std::function<Verdict(const std::string& replayText)>;

}  // namespace scores
