#include "server/top_cache.h"

namespace scores {

std::shared_ptr<const std::string> TopCache::get(const Key& key,
                                                 const std::function<std::string()>& load) {
    std::unique_lock<std::mutex> lock(mutex_);
    Entry* e = &entries_[key];
    while (true) {
        const Clock::time_point now = Clock::now();
        const bool current = e->body && e->generation == generation_;
        if (current && now - e->loaded < def_.maxAge) return e->body;
        if (!e->loading) break;
        if (current) return e->body;  // only old: the one loading brings the new answer
        loaded_.wait(lock);
    }
    e->loading = true;
    const std::uint64_t generation = generation_;
    lock.unlock();
    std::shared_ptr<const std::string> body;
    try {
        body = std::make_shared<const std::string>(load());
    } catch (...) {
        lock.lock();
        e->loading = false;
        loaded_.notify_all();
        throw;
    }
    lock.lock();
    e->loading = false;
    // A game stored during the load may be missing from it: keep it marked as older.
    e->body = body;
    e->loaded = Clock::now();
    e->generation = generation;
    loaded_.notify_all();
    return body;
}

void TopCache::invalidate() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
}

}  // namespace scores
