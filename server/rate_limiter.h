// A token bucket per client address: each address may make `burst` submissions at once and
// earns them back at `perMinute` a minute.
//
// Invariants: memory stays bounded: when more than `maxAddresses` are tracked, the addresses
// whose bucket is full again (they would be allowed anyway) are forgotten, and when none is,
// all are. Thread-safe.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

struct RateLimitDef {
    // Submissions earned back a minute; 0 turns the limit off.
    double perMinute = 30;
    // Submissions allowed at once.
    double burst = 10;
    // Addresses tracked before full buckets are forgotten.
    std::size_t maxAddresses = 100000;
};

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    explicit RateLimiter(const RateLimitDef& def) : def_(def) {}

    // Takes one token for `address` at `now`; false when it has none left, with `retryAfter`
    // set to the whole seconds until it has one.
    bool allow(const std::string& address, Clock::time_point now, int& retryAfter);

private:
    struct Bucket {
        double tokens = 0;
        Clock::time_point last;
    };
    void forgetFull(Clock::time_point now);

    RateLimitDef def_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores
