#include "server/verify_pool.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>
#include <utility>

namespace scores {

VerifyPool::VerifyPool(const VerifyPoolDef& def, Verifier verifier)
    : verifier_(std::move(verifier)), queueLimit_(def.queueLimit) {
    if (!verifier_) throw std::invalid_argument("VerifyPool needs a verifier; pass one");
    unsigned n = def.workers;
    // hardware_concurrency() may return 0 when the count is unknown; at least one worker must
    // exist.
    if (n == 0) n = std::max(1u, std::thread::hardware_concurrency());
    threads_.reserve(n);
    for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
}

VerifyPool::~VerifyPool() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so a worker about to sleep cannot miss the change.
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

std::optional<std::future<Verdict>> VerifyPool::submit(std::string replayText) {
    std::future<Verdict> future;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_ || queue_.size() >= queueLimit_) return std::nullopt;
        queue_.push_back(Job{std::move(replayText), {}});
        // Taken under the lock, before a worker can move the job away.
        future = queue_.back().result.get_future();
    }
    wake_.notify_one();
    return future;
}

std::size_t VerifyPool::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return queue_.size();
}

void VerifyPool::work() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) return;  // stopping, and nothing left to play
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        Verdict verdict;
        playing_.fetch_add(1, std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        try {
            verdict = verifier_(job.replay);
        } catch (const std::exception& e) {
            verdict = Verdict{};
            verdict.reason = std::string("the replay could not be played: ") + e.what();
        } catch (...) {
            verdict = Verdict{};
            verdict.reason = "the replay could not be played";
        }
        playTimes_.observe(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        playing_.fetch_sub(1, std::memory_order_relaxed);
        job.result.set_value(std::move(verdict));
    }
}

}  // namespace scores
