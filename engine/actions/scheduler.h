// Per-frame updates and one-shot timers of nodes.
//
// Invariants:
// - Every entry belongs to a node and runs only while that node's scene is the running scene;
//   the phase stops at once when the scene it started with is covered or the application ends.
// - An entry registered during frame f first runs in frame f + 1 (start-up counts as the frame
//   before the first one). Timers count frames in which their scene ran, so a stopped frame loop
//   or a covered scene does not bring them closer.
// - Entries removed while a phase runs are only marked; they are freed at the start of the next
//   phase, never while one of their call-backs runs.
#pragma once

#include <functional>
#include <string>

#include "engine/actions/task_list.h"

namespace engine {

class Director;
class FrameClock;
class Node;
class Scene;

class Scheduler {
public:
    // Reads the running scene from `director` and the frame from `clock` (neither owned; both
    // outlive the table).
    Scheduler(const Director& director, const FrameClock& clock)
        : director_(director), clock_(clock) {}

    // Calls `fn(1/60)` every frame from the next one on; replaces the node's previous update.
    void scheduleUpdate(Node* node, std::function<void(float)> fn);
    void unscheduleUpdate(Node* node);
    // Calls `fn(elapsed seconds)` in the frame `framesFor(delaySeconds)` frames (at least one)
    // after this one; a pending timer of the node with the same name is replaced.
    void scheduleOnce(Node* node, const std::string& name, float delaySeconds,
                      std::function<void(float)> fn);
    void unschedule(Node* node, const std::string& name);
    bool isScheduled(const Node* node, const std::string& name) const;
    // Removes everything of `node` (its destructor calls this).
    void removeAll(const Node* node);
    // The node joined a scene in frame `frame`: its entries count from there.
    void restamp(const Node* node, int frame);

    // Phase (3): the updates of `scene`'s nodes, in the order they were scheduled.
    void runUpdates(Scene* scene);
    // Phase (4): the due timers of `scene`'s nodes, in the order they were scheduled.
    void runTimers(Scene* scene);

    // Entries alive now (updates + timers), for tests.
    int pending() const;

private:
    struct Update {
        Node* node;
        std::function<void(float)> fn;
        int since;
    };
    struct Timer {
        Node* node;
        std::string name;
        std::function<void(float)> fn;
        int since;
        int remaining;
        float elapsed;
    };
    // Frees the removed entries of both lists (at the start of each phase).
    void compact();

    const Director& director_;
    const FrameClock& clock_;
    TaskList<Update> updates_;
    TaskList<Timer> timers_;
};

}  // namespace engine
