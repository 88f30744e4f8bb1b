/*
 * Keeps one table of running actions for all nodes and advances it once per frame for the running
 * scene. run() adds an entry with the first frame it may step in, restamp() moves that frame for
 * entries still waiting, and step() walks the table, starting, stepping and removing entries.
 */
#include "engine/actions/action_manager.h"

#include "engine/actions/actions.h"
#include "engine/director.h"
#include "engine/frame_clock.h"
#include "engine/misuse.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace engine {

Action* ActionManager::run(Node* node, std::unique_ptr<Action> action) {
    if (!action) {
        misuse("Node::runAction got no action; build one first");
    }
    Entry e{node, std::move(action), firstFrameFor(clock_.stampFrame()), node->scene() != nullptr};
    // Start values are captured now if the node is in a scene; otherwise step() starts the action
    // later.
    if (e.started) e.action->start(node);
    return entries_.add(std::move(e)).action.get();
}

void ActionManager::stopAll(const Node* node) {
    entries_.removeIf([node](const Entry& e) { return e.node == node; });
}

int ActionManager::running(const Node* node) const {
    return entries_.count([node](const Entry& e) { return e.node == node; });
}

void ActionManager::restamp(const Node* node, int frame) {
    entries_.forEach([&](Entry& e) {
        if (e.node == node && !e.started) e.firstFrame = firstFrameFor(frame);
    });
}

int ActionManager::firstFrameFor(int frame) const {
    // Run during the input of frame 10, an action may step in frame 10; run elsewhere in that
    // frame, in 11.
    return clock_.dispatchingInput() ? frame : frame + 1;
}

void ActionManager::step(Scene* scene) {
    entries_.compact();
    const int frame = clock_.frame();
    entries_.walk([&](Entry& e) {
        // Checked again for each entry, because a call-back in an earlier step may have changed
        // the running scene; false ends the walk.
        if (!director_.isRunning(scene)) return false;
        if (e.node->scene() != scene || e.firstFrame > frame) return true;
        if (!e.started) {
            e.started = true;
            e.action->start(e.node);
        }
        e.action->step();
        // A step may have stopped it already (its node's actions stopped from a call-back).
        if (TaskList<Entry>::alive(e) && e.action->done()) entries_.remove(e);
        return true;
    });
}

int ActionManager::pending() const {
    return entries_.live();
}

}  // namespace engine
