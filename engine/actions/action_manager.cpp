#include "engine/actions/action_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/actions.h"
#include "engine/engine.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"

namespace engine {

Action* ActionManager::run(Node* node, std::unique_ptr<Action> action) {
    if (!action) {
        std::fprintf(stderr, "tiltorbit: Node::runAction got no action; build one first\n");
        std::abort();
    }
    auto e = std::make_unique<Entry>();
    e->node = node;
    e->action = std::move(action);
    e->firstFrame = firstFrameFor(engine_.stampFrame());
    e->started = node->scene() != nullptr;
    if (e->started) e->action->start(node);
    Action* raw = e->action.get();
    entries_.push_back(std::move(e));
    return raw;
}

void ActionManager::stopAll(const Node* node) {
    for (auto& e : entries_) {
        if (e->alive && e->node == node) {
            e->alive = false;
            dirty_ = true;
        }
    }
}

int ActionManager::running(const Node* node) const {
    int n = 0;
    for (const auto& e : entries_) n += (e->alive && e->node == node) ? 1 : 0;
    return n;
}

void ActionManager::restamp(const Node* node, int frame) {
    for (auto& e : entries_) {
        if (e->alive && e->node == node && !e->started) e->firstFrame = firstFrameFor(frame);
    }
}

int ActionManager::firstFrameFor(int frame) const {
    return engine_.dispatchingInput() ? frame : frame + 1;
}

void ActionManager::compact() {
    if (!dirty_) return;
    dirty_ = false;
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [](const std::unique_ptr<Entry>& e) { return !e->alive; }),
                   entries_.end());
}

void ActionManager::step(Scene* scene) {
    compact();
    const int frame = engine_.frame();
    const Director& director = engine_.director();
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (!director.isRunning(scene)) break;
        Entry& e = *entries_[i];
        if (!e.alive || e.node->scene() != scene || e.firstFrame > frame) continue;
        if (!e.started) {
            e.started = true;
            e.action->start(e.node);
        }
        e.action->step();
        if (e.alive && e.action->done()) {
            e.alive = false;
            dirty_ = true;
        }
    }
}

int ActionManager::pending() const {
    int n = 0;
    for (const auto& e : entries_) n += e->alive ? 1 : 0;
    return n;
}

}  // namespace engine
