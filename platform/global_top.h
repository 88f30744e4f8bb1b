// The global best scores of one mode as a score server listed them (docs/scores.md), handed to
// the desktop host's leaderboard card by whoever fetches them. Plain data: names are as the
// server sent them (normalised there, shown as text, never interpreted).
#pragma once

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
};

// Answers the global list of the mode being played when it has arrived; unset or nothing: the
// card shows the local scores. Called on the frame loop's thread; must not block.
using GlobalTopSource = std::function<std::optional<GlobalTop>()>;

}  // namespace platform
