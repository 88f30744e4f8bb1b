// Verifying a score by playing its replay: the replay's inputs run headless in-process from
// launch, under the rules of this build, and the verdict is what the game reached, never a
// number the client sent.
//
// Invariants:
// - Each call builds its own engine, platform and game state (game/game.h) and shares nothing
//   with another call or with a game the calling thread runs, so a pool of worker threads may
//   verify at once, one after another on each.
// - A verdict is accepted only when the replay ends in a lost game (its last game's GameLost
//   event, no game started after it); then `mode` and `score` are that game's mode and score.
// - A refusal's reason is one line, written for the client that sent the replay.
#pragma once

#include <cstddef>
#include <string>

namespace replay {

// What a verification accepts at most.
struct VerifyLimits {
    // The replay's text, in bytes (default 256 KB).
    std::size_t maxBytes = 256 * 1024;
    // Frames the replay may run (default 30 minutes at 60 frames a second).
    long maxFrames = 30L * 60 * 60;
};

// What a verification found.
struct Verdict {
    // Whether the replay ends in a lost game played under this build's rules.
    bool accepted = false;
    // Why it was refused, one line; empty when accepted.
    std::string reason;
    // The lost game's mode (0 or 1); -1 when refused.
    int mode = -1;
    // The lost game's score; 0 when refused.
    int score = 0;
    // Frames the replay ran (as far as it got when refused after playing).
    long frames = 0;
};

// Plays the replay headless in-process; accepted only when it ends in a lost game; reason is one
// line when refused. The assets are the ones this build's binaries find (beside the program,
// else the build's own asset folder).
Verdict verify(const std::string& replayText, const VerifyLimits& limits = {});

// As above, with the game's assets read from `assetsDir`.
Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const std::string& assetsDir);

}  // namespace replay
