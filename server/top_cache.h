// The top lists' answers kept in memory, so that readers do not each query the database.
//
// Invariants: an answer is the body `load` built no longer than `maxAge` ago, and after the
// last invalidate() (a game this server stored): a player who was just answered 201 finds the
// game in the next list they ask this server for, and a game stored by another server sharing
// the database shows within `maxAge`. One load per list at a time: while one is under way, other
// readers get the previous answer if only its age made it stale, or wait for the new one if a
// stored game did. A failed load keeps nothing and throws to its caller. At most one entry per
// key: the caller bounds the keys. Thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <utility>

namespace scores {

struct TopCacheDef {
    // Longest an answer is kept (games stored by other servers show after at most this long).
    std::chrono::milliseconds maxAge{1000};
};

class TopCache {
public:
    using Clock = std::chrono::steady_clock;
    // One list: its mode, its length, its period ("day", "week", "all") and that period's start
    // (seconds since 1970 UTC; 0: all time). A day and its ISO week may start at one second:
    // the period's name keeps them apart.
    struct Key {
        int mode = 0;
        int limit = 0;
        std::string period = "all";
        long long since = 0;
        bool operator<(const Key& o) const {
            return std::tie(mode, limit, period, since) <
                   std::tie(o.mode, o.limit, o.period, o.since);
        }
    };
    explicit TopCache(const TopCacheDef& def = {}) : def_(def) {}

    // The answer for `key`, built by `load` when there is none fresh.
    std::shared_ptr<const std::string> get(const Key& key,
                                           const std::function<std::string()>& load);
    // A game was stored: every answer is stale.
    void invalidate();

private:
    struct Entry {
        std::shared_ptr<const std::string> body;
        Clock::time_point loaded;
        std::uint64_t generation = 0;
        bool loading = false;
    };

    TopCacheDef def_;
    std::mutex mutex_;
    std::condition_variable loaded_;
    std::map<Key, Entry> entries_;
    std::uint64_t generation_ = 1;
};

}  // namespace scores
