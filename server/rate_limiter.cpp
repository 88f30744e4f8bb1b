/*
 * Decides whether an address may submit now, keeping one bucket of tokens per address under a
 * mutex. Buckets are refilled lazily: allow() first adds what the time since `last` has earned,
 * then takes one token. forgetFull() relies on the caller holding the lock, and runs only when a
 * new address finds the table full.
 */
#include "server/rate_limiter.h"

#include <algorithm>
#include <cmath>

namespace scores {

namespace {

double refill(double tokens, double seconds, const RateLimitDef& def) {
    return std::min(def.burst, tokens + seconds * def.perMinute / 60.0);
}

}  // namespace

bool RateLimiter::allow(const std::string& address, Clock::time_point now, int& retryAfter) {
    retryAfter = 0;
    // Returning here also keeps a zero perMinute out of the division below.
    if (def_.perMinute <= 0) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = buckets_.find(address);
    if (found == buckets_.end()) {
        if (buckets_.size() >= def_.maxAddresses) forgetFull(now);
        // Still full: more addresses are busy at once than the table holds; start afresh rather
        // than grow without bound.
        if (buckets_.size() >= def_.maxAddresses) buckets_.clear();
        found = buckets_.emplace(address, Bucket{def_.burst, now}).first;
    }
    Bucket& b = found->second;
    const double seconds = std::chrono::duration<double>(now - b.last).count();
    b.tokens = refill(b.tokens, std::max(0.0, seconds), def_);
    b.last = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return true;
    }
    // With 0.25 tokens at 30 a minute this is ceil(0.75 * 60 / 30) = ceil(1.5) = 2 seconds.
    retryAfter = static_cast<int>(std::ceil((1.0 - b.tokens) * 60.0 / def_.perMinute));
    return false;
}

void RateLimiter::forgetFull(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double seconds = std::chrono::duration<double>(now - it->second.last).count();
        if (refill(it->second.tokens, seconds, def_) >= def_.burst) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace scores
