// Verifying a score by playing its replay: the replay of one game runs headless in-process,
// through the same composition as every run of the game (app::startUp) and under the same
// replay rules as the game's own --replay (runner/replay_rules.h), and the verdict is what the
// game reached, never a number the client sent.
//
// Invariants:
// - Each call builds its own engine, platform and game state (game/game.h) and shares nothing
//   with another call or with a game the calling thread runs, so a pool of worker threads may
//   verify at once, one after another on each.
// - Only the replay of one game is taken ("#replay start"); a verdict is accepted only when that
//   game is lost within the replay and reaches what its "#replay game" line claims; then `mode`,
//   `score` and `seed` are that game's.
// - A refusal's reason is one line, written for the client that sent the replay.
// - What VerifyAssets holds is read once and never changed after, so one VerifyAssets may serve
//   every verification of a process, on any number of threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class TextMetricsTable;
}

namespace replay {

// What a verification accepts at most.
struct VerifyLimits {
    // The replay's text, in bytes (default 256 KB).
    std::size_t maxBytes = 256 * 1024;
    // Frames the replay may run (default 30 minutes at 60 frames a second).
    long maxFrames = 30L * 60 * 60;
};

// The lost game that a game played on a free life continues, as its replay names it.
struct Continued {
    int mode = 0;
    int score = 0;
    std::uint32_t seed = 0;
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
    // The lost game's seed (the one its replay played from); 0 when refused.
    std::uint32_t seed = 0;
    // The lost game a free life continued, as the replay names it; unset for a fresh game. A
    // server ranks such a game only if it holds that game (mode, score and seed) as played.
    std::optional<Continued> continues;
    // The replay's "#replay ticket"; empty when it has none.
    std::string ticket;
    // The replay's "#replay daily" (the day of the daily challenge; its seed is that day's);
    // empty when it has none.
    std::string daily;
    // What a score server reads the game's figures from: each press (a tap, a touch beginning,
    // a key that taps) with its frame and place, and each point's frame (the ball shows its new
    // colour in that frame). Frames count from the game's start. Filled when accepted.
    struct Press {
        long frame = 0;
        float x = 0;
        float y = 0;
        bool pointer = true;  // a touch or a click; false: a key, which taps at one place
    };
    std::vector<Press> presses;
    std::vector<long> pointFrames;
};

// Plays the replay headless in-process; accepted only when it ends in a lost game; reason is one
// line when refused. The assets are the ones this build's binaries find (beside the program,
// else the build's own asset folder).
Verdict verify(const std::string& replayText, const VerifyLimits& limits = {});

// As above, with the game's assets read from `assetsDir`.
Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const std::string& assetsDir);

// Verifies a chain of games that free lives joined: the first a fresh game, each after it
// continuing the lost game before it (its mode, score and seed). The verdict is the last game's;
// a refusal names the game ("game 2: ...").
Verdict verifyChain(const std::vector<std::string>& replays, const VerifyLimits& limits = {});

// The part of an asset folder that every verification would otherwise read again, read once:
// the text-metrics table (platform/headless/text_metrics.h), most of a short game's cost.
// Immutable after construction; share one between threads.
class VerifyAssets {
public:
    // Reads the table of `assetsDir` (empty: the folder this build's binaries find). Throws
    // std::runtime_error naming the file and what is wrong when it cannot be read.
    explicit VerifyAssets(const std::string& assetsDir = "");
    ~VerifyAssets();
    VerifyAssets(const VerifyAssets&) = delete;
    VerifyAssets& operator=(const VerifyAssets&) = delete;

    // The asset folder the game plays with.
    const std::string& dir() const { return dir_; }
    // The table read from it.
    const platform::TextMetricsTable& textMetrics() const { return *textMetrics_; }

private:
    std::string dir_;
    std::unique_ptr<const platform::TextMetricsTable> textMetrics_;
};

// As above, with the assets of `assets` (its folder and its table, which no call reads again).
Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const VerifyAssets& assets);

}  // namespace replay
