// Runs the actions of all nodes.
//
// Invariants:
// - Actions step in the order they were started, across all nodes, so a newer action on a node
//   overrides an older one that sets the same property.
// - An action started while a frame's input is dispatched (a tap's turn) takes its first step in
//   that same frame, so a turn of D seconds is over in the frame framesFor(D) - 1 after the tap
//   and a tap that comes D seconds or more later finds it done. An action started anywhere else
//   in frame f (an update, a timer, a contact, another action's call-back, start-up as the frame
//   before frame 0) first steps in frame f + 1. Either way it steps only while its node's scene
//   is the running scene.
// - An action starts (captures its start values) when it is run on a node that is in a scene,
//   otherwise at its first step, once the node is in a running scene; a node that joins a scene
//   counts as the moment its waiting actions were run.
// - Finished or stopped actions are freed at the start of the next phase, never during a step.
#pragma once

#include <memory>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/actions/task_list.h"

namespace engine {

class Director;
class FrameClock;
class Node;
class Scene;

class ActionManager {
public:
    // Reads the running scene from `director` and the frame from `clock` (neither owned; both
    // outlive the table).
    ActionManager(const Director& director, const FrameClock& clock)
        : director_(director), clock_(clock) {}

    Action* run(Node* node, std::unique_ptr<Action> action);
    void stopAll(const Node* node);
    int running(const Node* node) const;
    // The node joined a scene in frame `frame` (FrameClock::stampFrame()): its actions not started
    // yet count from there, as if run at that moment.
    void restamp(const Node* node, int frame);

    // Phase (2): advances the actions of `scene`'s nodes by one frame.
    void step(Scene* scene);

    // Actions alive now, for tests.
    int pending() const;

private:
    struct Entry {
        Node* node;
        std::unique_ptr<Action> action;
        int firstFrame;  // the first frame in which the action may step
        bool started;
    };
    // The first frame of an action run now, in frame `frame` (see the invariants).
    int firstFrameFor(int frame) const;

    const Director& director_;
    const FrameClock& clock_;
    TaskList<Entry> entries_;
};

}  // namespace engine
