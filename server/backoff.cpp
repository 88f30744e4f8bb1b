#include "server/backoff.h"

#include <algorithm>

namespace scores {

bool Backoff::mayTry(Clock::time_point now, std::chrono::milliseconds& wait) {
    wait = std::chrono::milliseconds(0);
    if (delay_.count() == 0) return true;  // nothing failed: connections open as needed
    if (trying_) {
        wait = std::max(delay_, def_.first);
        return false;
    }
    if (now < next_) {
        wait = std::chrono::duration_cast<std::chrono::milliseconds>(next_ - now) +
               std::chrono::milliseconds(1);
        return false;
    }
    trying_ = true;
    return true;
}

void Backoff::failed(Clock::time_point now) {
    trying_ = false;
    if (delay_.count() != 0 && now < next_) return;  // one of several that failed together
    delay_ = delay_.count() == 0 ? def_.first : std::min(def_.longest, delay_ * 2);
    next_ = now + delay_;
}

void Backoff::succeeded() {
    trying_ = false;
    delay_ = std::chrono::milliseconds(0);
    next_ = Clock::time_point{};
}

}  // namespace scores
