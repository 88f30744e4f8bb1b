// What keeps the list clean, beside the games themselves: who owns a name, who is banned, the
// review state of a game, and the trace of who sent it (docs/scores.md "Names", "Keeping the
// list clean").
//
// Invariants: a name belongs to the first device that stored a game under it; the database
// keeps only the SHA-256 of a device's key, never the key. A sender's address is kept only as
// an HMAC-SHA256 keyed by a secret made at random in the database on first use (never a
// built-in key), and with the device's hash only for a stated time (purge()). A game's state is
// 'ranked' (on the lists), 'held' (waiting for review: on no list) or 'hidden' (removed: on no
// list, and its key stays refused). Every call is safe from several threads at once.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "server/sql_link.h"

namespace scores {

// A stored game as the keepers see it.
struct KeptGame {
    long long id = 0;
    std::string name;
    int mode = 0;
    int score = 0;
    long frames = 0;
    std::string state;
    // Seconds since 1970 UTC.
    long long when = 0;
    // The sender's address (keyed hash) and device (hash); empty once purged or not known.
    std::string sender;
    std::string device;
};

class Keepers {
public:
    // Works on `link`'s database (the stores made its tables). Throws StoreError.
    explicit Keepers(std::unique_ptr<SqlLink> link);

    // The device that owns `name`, as a hash; nothing when the name is nobody's.
    std::optional<std::string> owner(const std::string& name);
    // Gives `name` to `device` (a hash) if it is nobody's; true when `device` owns it now.
    bool claim(const std::string& name, const std::string& device);
    // Whether the device (a hash; empty: none) or the name is banned.
    bool banned(const std::string& device, const std::string& name);
    // Bans a device (by hash) or a name: kind "device" or "name".
    void ban(const std::string& kind, const std::string& value);
    // The keyed hash of a sender's address (hex).
    std::string sender(const std::string& address);
    // Records who sent the stored game `id`.
    void trace(long long id, const std::string& sender, const std::string& device);
    // The game `id`, if stored.
    std::optional<KeptGame> game(long long id);
    // The games in `state`, oldest first, at most `limit`.
    std::vector<KeptGame> games(const std::string& state, int limit);
    // Sets a game's state; false when there is no such game.
    bool setState(long long id, const std::string& state);
    // Hides every game of a device (hash) or a name; returns how many.
    long long hideAll(const std::string& kind, const std::string& value);
    // Forgets the sender and device of games stored before `before` (seconds since 1970 UTC);
    // returns how many games were cleared.
    long long purge(long long before);
    // The rank a ranked game (`mode`, `score`, `id`) has among the ranked games stored from
    // `since` (seconds since 1970 UTC; 0: all).
    long rank(int mode, int score, long long id, long long since);

private:
    std::string secret();

    std::unique_ptr<SqlLink> link_;
    std::string secret_;  // loaded once
};

// SHA-256 of `text`, hex.
std::string sha256Hex(const std::string& text);

// Opens the keepers of the database at `url` (as openStore() takes it; open the store first,
// which makes the tables). Throws StoreError.
std::unique_ptr<Keepers> openKeepers(const std::string& url);

}  // namespace scores
