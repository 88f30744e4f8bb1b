// What a replay may be, checked in one place for every player of one: the game's --replay, the
// window's and the page's watching of a stored game, the best-game files, and the score server's
// verifier. A replay that breaks a rule is refused before anything plays, with one line.
//
// Invariants:
// - A replay never writes a file: "dump" and "screenshot" lines are refused.
// - Its header names the rules version it was recorded under, its seed and its screen; a visible
//   area ("#replay size") must be the one its pixels give; it ends with "#replay frames N" and
//   no event lies at or past frame N; N is within the limit.
// - The replay of one game ("#replay start") holds only that game; a recording of a whole run
//   (no start line) starts at launch and is for tools: a verifier asks for one game.
// - A daily game ("#replay daily DATE") is the replay of one fresh game played from that day's
//   seed (game/daily.h); a free life is no daily game.
// - The claim of a lost game ("#replay game MODE SCORE") is checked only after playing it.
#pragma once

#include <cstddef>
#include <string>

#include "runner/script.h"

namespace runner {

// What a replay may hold at most.
struct ReplayLimits {
    // Its text, in bytes (default 256 KiB: a 30-minute game's taps fit many times over).
    std::size_t maxBytes = 256 * 1024;
    // Frames it may run (default 30 minutes at 60 frames a second).
    long maxFrames = 30L * 60 * 60;
    // Whether it must be the replay of one game (a "#replay start" line). Default off: the
    // recording of a whole run is taken too.
    bool oneGame = false;
};

// Checks a parsed replay against the rules of version `rules` (the game's kRulesVersion) and
// `limits`; returns why it is refused, one line without the file's name, or "" when it may play.
std::string checkReplay(const Script& script, long rules, const ReplayLimits& limits);

// Reads the replay `text` into `script` (`name` names it in a parse error) and checks it as
// above, its size first; returns why it is refused, or "".
std::string readReplay(const std::string& text, const std::string& name, long rules,
                       const ReplayLimits& limits, Script& script);

// Reads the replay file at `path` as readReplay() does, taking at most limits.maxBytes of it
// (a device or a FIFO that never ends stops there); a folder or an unreadable file is refused
// too. Messages name the file.
std::string readReplayFile(const std::string& path, long rules, const ReplayLimits& limits,
                           Script& script);

// Why what a replay played to (the lost game's `mode` and `score`; mode -1: no lost game)
// does not match its "#replay game" claim; "" when it matches or claims nothing.
std::string checkClaim(const ReplayHeader& header, int mode, long score);

}  // namespace runner
