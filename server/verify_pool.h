// A fixed set of worker threads that play submitted replays, with a bounded queue.
//
// Invariants: at most `workers` replays are played at once and at most `queueLimit` wait; a
// submission beyond that is refused at once (the caller answers 503) instead of piling up.
// Every accepted submission gets exactly one Verdict, also when the verifier throws. The
// destructor plays what is queued, then joins the workers. Each play's duration is counted in
// playTimes().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "server/metrics.h"
#include "server/verdict.h"

namespace scores {

struct VerifyPoolDef {
    // Worker threads; 0: one per core.
    unsigned workers = 0;
    // Replays that may wait for a worker (beyond those being played).
    std::size_t queueLimit = 64;
};

class VerifyPool {
public:
    VerifyPool(const VerifyPoolDef& def, Verifier verifier);
    ~VerifyPool();
    VerifyPool(const VerifyPool&) = delete;
    VerifyPool& operator=(const VerifyPool&) = delete;

    // Queues `replayText` for a worker; nothing when the queue is full.
    std::optional<std::future<Verdict>> submit(std::string replayText);

    // Worker threads.
    unsigned workers() const { return static_cast<unsigned>(threads_.size()); }
    // Replays waiting for a worker now.
    std::size_t waiting() const;
    // Replays being played now.
    unsigned playing() const { return playing_.load(std::memory_order_relaxed); }
    // How long each verification took, from the pool's start.
    const Histogram& playTimes() const { return playTimes_; }

private:
    struct Job {
        std::string replay;
        std::promise<Verdict> result;
    };
    void work();

    Verifier verifier_;
    std::size_t queueLimit_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> queue_;
    bool stopping_ = false;
    std::atomic<unsigned> playing_{0};
    Histogram playTimes_{Histogram::verificationBounds()};
    std::vector<std::thread> threads_;
};

}  // namespace scores
