// When to try reaching a database again after it failed: exponential back-off.
//
// Invariants: after a failed attempt the next one waits `first`, and each further failure
// doubles the wait up to `longest`; a success resets it. While nothing has failed, every attempt
// may go (connections open as they are needed); once one has, one attempt at a time, and
// failures of attempts that were under way together count once. Not thread-safe: its owner's
// lock guards it.
#pragma once

#include <chrono>

namespace scores {

struct BackoffDef {
    // Wait after the first failure.
    std::chrono::milliseconds first{100};
    // Longest wait.
    std::chrono::milliseconds longest{5000};
};

class Backoff {
public:
    using Clock = std::chrono::steady_clock;
    explicit Backoff(const BackoffDef& def = {}) : def_(def) {}

    // Whether an attempt may start at `now`; if so, it is under way until failed() or
    // succeeded(). Otherwise `wait` is how long until one may.
    bool mayTry(Clock::time_point now, std::chrono::milliseconds& wait);
    void failed(Clock::time_point now);
    void succeeded();

private:
    BackoffDef def_;
    std::chrono::milliseconds delay_{0};
    Clock::time_point next_{};
    bool trying_ = false;
};

}  // namespace scores
