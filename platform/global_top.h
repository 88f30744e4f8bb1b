// The global best scores of one mode as a score server listed them (docs/scores.md), handed to
// the desktop host's leaderboard card by whoever fetches them. Plain data: names are as the
// server sent them (normalised there, shown as text, never interpreted).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// One row of a top list.
struct GlobalEntry {
    int rank = 0;      // 1 is the best
    std::string name;  // the player's name, 1 to 20 characters
    long long score = 0;
    long long id = 0;  // the stored game's id on the server (GET /api/replays/ID); 0 unknown
};

// The best games of one mode, best first.
struct GlobalTop {
    int mode = 0;  // 0 one way, 1 two ways
    std::vector<GlobalEntry> entries;
    // The best game stored today (UTC) and this ISO week, when the server lists periods; unset:
    // none, or a server that does not.
    std::optional<GlobalEntry> today = std::nullopt;
    std::optional<GlobalEntry> week = std::nullopt;
};

// One day's list of the daily challenge in one mode (GET /api/daily): the best ranked attempts,
// best first.
struct DailyTop {
    std::string date;  // the UTC day, "YYYY-MM-DD"
    int mode = 0;
    std::uint32_t seed = 0;  // the day's seed, as the server computes it
    std::vector<GlobalEntry> entries;
    // This device's game of that day and mode as the server placed it, when one went this run:
    // "ranked" (its attempt; `place` its rank on the list, 0 while held for review) or
    // "practice"; empty: none went.
    std::string attempt;
    long long place = 0;
};

// Answers the global list of the mode being played when it has arrived; unset or nothing: the
// card shows the local scores. Called on the frame loop's thread; must not block.
using GlobalTopSource = std::function<std::optional<GlobalTop>()>;

// Answers the day's list of the mode being played in a daily run, when it has arrived; unset or
// nothing: the card says it has not. Called on the frame loop's thread; must not block.
using DailyTopSource = std::function<std::optional<DailyTop>()>;

// What became of the player's games at the score server, for the card to say.
struct ScoreStatus {
    // Whether a name is chosen: without one no game is sent. Default true.
    bool named = true;
    // Games waiting to go; default 0.
    std::size_t waiting = 0;
    // Whether the last try could not reach the server, or found it busy; default false.
    bool unreachable = false;
    // The place in its mode's list the server gave the last game that went (1 the best); 0
    // (the default): none went yet this run.
    long long lastRank = 0;
    // Its place in today's (UTC) and this ISO week's lists; 0 (the default): not known.
    long long lastDayRank = 0;
    long long lastWeekRank = 0;
    // Whether the server held the last game that went for review (it has no rank then); default
    // false.
    bool lastHeld = false;
};

// Answers the status now; called on the frame loop's thread, must not block.
using ScoreStatusSource = std::function<ScoreStatus()>;

}  // namespace platform
