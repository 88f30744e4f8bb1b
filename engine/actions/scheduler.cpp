#include "engine/actions/scheduler.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* node, std::function<void(float)> fn) {
    unscheduleUpdate(node);
    auto u = std::make_unique<Update>();
    u->node = node;
    u->fn = std::move(fn);
    u->since = engine_.stampFrame();
    updates_.push_back(std::move(u));
}

void Scheduler::unscheduleUpdate(Node* node) {
    for (auto& u : updates_) {
        if (u->alive && u->node == node) {
            u->alive = false;
            dirty_ = true;
        }
    }
}

void Scheduler::scheduleOnce(Node* node, const std::string& name, float delaySeconds,
                             std::function<void(float)> fn) {
    unschedule(node, name);
    auto t = std::make_unique<Timer>();
    t->node = node;
    t->name = name;
    t->fn = std::move(fn);
    t->since = engine_.stampFrame();
    t->remaining = std::max(1, framesFor(delaySeconds));
    t->elapsed = static_cast<float>(t->remaining) * kFrameSeconds;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* node, const std::string& name) {
    for (auto& t : timers_) {
        if (t->alive && t->node == node && t->name == name) {
            t->alive = false;
            dirty_ = true;
        }
    }
}

bool Scheduler::isScheduled(const Node* node, const std::string& name) const {
    for (const auto& t : timers_) {
        if (t->alive && t->node == node && t->name == name) return true;
    }
    return false;
}

void Scheduler::removeAll(const Node* node) {
    for (auto& u : updates_) {
        if (u->alive && u->node == node) {
            u->alive = false;
            dirty_ = true;
        }
    }
    for (auto& t : timers_) {
        if (t->alive && t->node == node) {
            t->alive = false;
            dirty_ = true;
        }
    }
}

void Scheduler::restamp(const Node* node, int frame) {
    for (auto& u : updates_) {
        if (u->alive && u->node == node) u->since = frame;
    }
    for (auto& t : timers_) {
        if (t->alive && t->node == node) t->since = frame;
    }
}

void Scheduler::compact() {
    if (!dirty_) return;
    dirty_ = false;
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const std::unique_ptr<Update>& u) { return !u->alive; }),
                   updates_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(),
                                 [](const std::unique_ptr<Timer>& t) { return !t->alive; }),
                  timers_.end());
}

void Scheduler::runUpdates(Scene* scene) {
    compact();
    const int frame = engine_.frame();
    const Director& director = engine_.director();
    // Entries added by a call-back go to the end and are not reached in this phase.
    const std::size_t n = updates_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!director.isRunning(scene)) break;
        Update& u = *updates_[i];
        if (!u.alive || u.node->scene() != scene || u.since >= frame) continue;
        u.fn(kFrameSeconds);
    }
}

void Scheduler::runTimers(Scene* scene) {
    compact();
    const int frame = engine_.frame();
    const Director& director = engine_.director();
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!director.isRunning(scene)) break;
        Timer& t = *timers_[i];
        if (!t.alive || t.node->scene() != scene || t.since >= frame) continue;
        if (--t.remaining > 0) continue;
        // Dead before the call, so the call-back may schedule the same name again.
        t.alive = false;
        dirty_ = true;
        t.fn(t.elapsed);
    }
}

int Scheduler::pending() const {
    int n = 0;
    for (const auto& u : updates_) n += u->alive ? 1 : 0;
    for (const auto& t : timers_) n += t->alive ? 1 : 0;
    return n;
}

}  // namespace engine
