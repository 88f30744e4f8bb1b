/*
 * Runs per-frame updates and one-shot named timers on behalf of nodes, counting in whole frames.
 * Scheduling stamps an entry with the current frame, and the two run phases call only entries
 * stamped earlier whose node is in the running scene. Both phases first compact the lists, which
 * drops entries removed since the last phase.
 */
#include "engine/actions/scheduler.h"

#include <algorithm>

#include "engine/director.h"
#include "engine/frame_clock.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace engine {

void Scheduler::scheduleUpdate(Node* node, std::function<void(float)> fn) {
    // A node has at most one update; a new one replaces the old.
    unscheduleUpdate(node);
    updates_.add(Update{node, std::move(fn), clock_.stampFrame()});
}

void Scheduler::unscheduleUpdate(Node* node) {
    updates_.removeIf([node](const Update& u) { return u.node == node; });
}

void Scheduler::scheduleOnce(Node* node, const std::string& name, float delaySeconds,
                             std::function<void(float)> fn) {
    unschedule(node, name);
    // A delay of 0.5 s at 60 frames a second gives 30 frames: stamped in frame 10, the timer fires
    // in frame 40. A zero delay still waits one frame. The call-back receives the rounded time,
    // not the delay asked for.
    const int frames = std::max(1, framesFor(delaySeconds));
    timers_.add(Timer{node, name, std::move(fn), clock_.stampFrame(), frames,
                      static_cast<float>(frames) * kFrameSeconds});
}

void Scheduler::unschedule(Node* node, const std::string& name) {
    timers_.removeIf([&](const Timer& t) { return t.node == node && t.name == name; });
}

bool Scheduler::isScheduled(const Node* node, const std::string& name) const {
    return timers_.any([&](const Timer& t) { return t.node == node && t.name == name; });
}

void Scheduler::removeAll(const Node* node) {
    updates_.removeIf([node](const Update& u) { return u.node == node; });
    timers_.removeIf([node](const Timer& t) { return t.node == node; });
}

void Scheduler::restamp(const Node* node, int frame) {
    updates_.forEach([&](Update& u) {
        // remaining is left as it is, so a timer that has already counted down carries on from
        // there.
        if (u.node == node) u.since = frame;
    });
    timers_.forEach([&](Timer& t) {
        if (t.node == node) t.since = frame;
    });
}

void Scheduler::compact() {
    updates_.compact();
    timers_.compact();
}

void Scheduler::runUpdates(Scene* scene) {
    compact();
    const int frame = clock_.frame();
    // Entries added by a call-back go to the end and are not reached in this phase.
    updates_.walk([&](Update& u) {
        if (!director_.isRunning(scene)) return false;
        // The call-back gets the fixed frame length, not measured time, so game time does not
        // depend on the speed of the machine.
        if (u.node->scene() == scene && u.since < frame) u.fn(kFrameSeconds);
        return true;
    });
}

void Scheduler::runTimers(Scene* scene) {
    compact();
    const int frame = clock_.frame();
    timers_.walk([&](Timer& t) {
        if (!director_.isRunning(scene)) return false;
        // Skipped timers do not count down, so a timer stands still while its node is outside the
        // running scene.
        if (t.node->scene() != scene || t.since >= frame) return true;
        if (--t.remaining > 0) return true;
        // Dead before the call, so the call-back may schedule the same name again.
        timers_.remove(t);
        t.fn(t.elapsed);
        return true;
    });
}

int Scheduler::pending() const {
    // Entries already removed but not yet compacted are left out.
    return updates_.live() + timers_.live();
}

}  // namespace engine
