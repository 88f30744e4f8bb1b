// Runs the actions of all nodes.
//
// Invariants:
// - Actions step in the order they were started, across all nodes, so a newer action on a node
//   overrides an older one that sets the same property.
// - An action started during frame f first steps in frame f + 1, and only while its node's scene
//   is the running scene. It starts (captures its start values) when it is run on a node that is
//   in a scene, otherwise at its first step, once the node is in a running scene.
// - Finished or stopped actions are freed at the start of the next phase, never during a step.
#pragma once

#include <memory>
#include <vector>

#include "engine/actions.h"

namespace engine {

class Engine;
class Node;
class Scene;

class ActionManager {
public:
    explicit ActionManager(Engine& engine) : engine_(engine) {}

    Action* run(Node* node, std::unique_ptr<Action> action);
    void stopAll(const Node* node);
    int running(const Node* node) const;
    // The node joined a scene in frame `frame`: its actions not started yet count from there.
    void restamp(const Node* node, int frame);

    // Phase (2): advances the actions of `scene`'s nodes by one frame.
    void step(Scene* scene);

    // Actions alive now, for tests.
    int pending() const;

private:
    struct Entry {
        Node* node;
        std::unique_ptr<Action> action;
        int since;
        bool started;
        bool alive = true;
    };
    void compact();

    Engine& engine_;
    std::vector<std::unique_ptr<Entry>> entries_;
    bool dirty_ = false;
};

}  // namespace engine
