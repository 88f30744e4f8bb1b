/*
 * Routes input to the listeners that may hear it now. A touch-down flattens the running scene into
 * order_, front-most node first, and records a claim for each listener that accepts; the touch-up
 * with the same id uses those claims up. Released keys and menu keys walk tables of their own.
 * Entries carry a frame stamp that keeps them silent during the tick that added them. The tables
 * hold raw node pointers, so removeNode must run before a node is gone.
 */
#include "engine/event_dispatcher.h"

#include <algorithm>

#include "engine/scene_graph/scene.h"

namespace engine {

// Reverse draw order: children of z >= 0 (last drawn first), the node, children of z < 0.
void EventDispatcher::collect(Node* node) {
    if (!node->visible()) return;
    const auto& children = node->children();
    // Children held as z -1, 0, 2 give the order 2, 0, the node itself, -1.
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i]->zOrder() >= 0) collect(children[i].get());
    }
    if (!node->touchListeners_.empty()) order_.push_back(node);
    for (std::size_t i = children.size(); i-- > 0;) {
        if (children[i]->zOrder() < 0) collect(children[i].get());
    }
}

void EventDispatcher::touchBegan(const Touch& touch) {
    // A touch id that begins again forgets its old claims (its end was lost).
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&](const Claim& c) { return c.touchId == touch.id; }),
                  claims_.end());
    Scene* scene = director_.runningScene();
    if (scene == nullptr) return;
    order_.clear();
    collect(scene);
    const int frame = clock_.frame();
    for (Node* node : order_) {
        // Copies, so a listener may add listeners while it runs.
        for (std::size_t i = 0; i < node->touchListeners_.size(); ++i) {
            // The listener called before may have covered the scene; the nodes left in order_ are
            // then not touched.
            if (!director_.isRunning(scene)) return;
            if (node->touchListenerSince_[i] >= frame) continue;
            const TouchListener listener = node->touchListeners_[i];
            if (!listener.began || !listener.began(touch)) continue;
            // The claim finds its listener again by index, so a node's listeners must keep their
            // positions until the touch ends.
            claims_.push_back({touch.id, node, i});
            if (listener.swallow) return;
        }
    }
}

void EventDispatcher::touchEnded(const Touch& touch) {
    // A member rather than a local, so that removeNode can reach the claims while the callbacks
    // run.
    ending_.clear();
    for (const Claim& c : claims_) {
        if (c.touchId == touch.id) ending_.push_back(c);
    }
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&](const Claim& c) { return c.touchId == touch.id; }),
                  claims_.end());
    for (std::size_t k = 0; k < ending_.size(); ++k) {
        Node* node = ending_[k].node;
        // The claim is already erased, so a listener whose scene is covered now never hears this
        // touch end.
        if (node == nullptr || !director_.isRunning(node->scene())) continue;
        const auto ended = node->touchListeners_[ending_[k].index].ended;
        if (ended) ended(touch);
    }
}

void EventDispatcher::keyReleased(int key) {
    // A copy: a listener may add listeners; those hear the next frame's keys.
    const std::vector<KeyEntry> listeners = keys_;
    const int frame = clock_.frame();
    for (const KeyEntry& k : listeners) {
        if (director_.hasEnded()) return;
        if (k.since >= frame || !k.listener.released) continue;
        k.listener.released(key);
    }
}

bool EventDispatcher::menuKey(MenuKey key) {
    Scene* scene = director_.runningScene();
    if (scene == nullptr) return false;
    const int frame = clock_.frame();
    auto shown = [](const Node* n) {
        for (; n != nullptr; n = n->parent()) {
            if (!n->visible()) return false;
        }
        return true;
    };
    // A copy: a handler may push a scene, whose menu registers while this runs.
    const std::vector<MenuKeyEntry> entries = menuKeys_;
    for (std::size_t i = entries.size(); i-- > 0;) {
        const MenuKeyEntry& e = entries[i];
        if (e.since >= frame || e.node->scene() != scene || !shown(e.node)) continue;
        if (e.handler(key)) return true;
        // The handler declined but covered the scene: the key counts as taken, so it is not turned
        // into a tap as well.
        if (!director_.isRunning(scene)) return true;
    }
    return false;
}

void EventDispatcher::addMenuKeyHandler(Node* node, std::function<bool(MenuKey)> handler) {
    // With the frame count at 6, a handler added between ticks is stamped 5 and hears frame 6; one
    // added inside that tick is stamped 6 and waits for frame 7.
    menuKeys_.push_back({node, std::move(handler), clock_.stampFrame()});
}

int EventDispatcher::addKeyListener(KeyListener listener) {
    const int id = nextKeyId_++;
    KeyEntry entry{std::move(listener), id, clock_.stampFrame()};
    // The first entry of higher priority: a new 1 among 1, 1, 3 goes in just before the 3.
    auto at = std::upper_bound(keys_.begin(), keys_.end(), entry.listener.priority,
                               [](int p, const KeyEntry& e) { return p < e.listener.priority; });
    keys_.insert(at, std::move(entry));
    return id;
}

void EventDispatcher::removeNode(const Node* node) {
    menuKeys_.erase(std::remove_if(menuKeys_.begin(), menuKeys_.end(),
                                   [&](const MenuKeyEntry& e) { return e.node == node; }),
                    menuKeys_.end());
    claims_.erase(std::remove_if(claims_.begin(), claims_.end(),
                                 [&](const Claim& c) { return c.node == node; }),
                  claims_.end());
    // A node going away while its touch ends (it cannot, today) must not be called.
    for (Claim& c : ending_) {
        // Cleared, not erased, because touchEnded may be stepping through ending_ by index.
        if (c.node == node) c.node = nullptr;
    }
}

}  // namespace engine
