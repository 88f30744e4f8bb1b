// Input dispatch: touches to scene-graph listeners of the running scene, key releases to the
// fixed-priority key listeners, menu keys to the menus of the running scene.
//
// Invariants:
// - A touch-down is offered to the running scene's touch listeners front-most node first
//   (reverse draw order; invisible nodes and their subtrees take no touches); a listener whose
//   began answers true claims the touch, and with swallow ends the search.
// - A touch-up goes to the listeners that claimed that touch, while their scene still runs.
// - Key listeners run in ascending priority, ties in the order they were added; never paused.
// - A menu key goes to the menu-key handlers of the running scene's nodes that are shown (the node
//   and every parent visible), the latest registered first, until one takes it; covered scenes'
//   handlers are paused with them.
// - A listener registered during frame f first hears events of frame f + 1.
#pragma once

#include <functional>
#include <vector>

#include "engine/director.h"
#include "engine/frame_clock.h"
#include "engine/key_listener.h"
#include "engine/platform.h"
#include "engine/scene_graph/node.h"

namespace engine {

class EventDispatcher {
public:
    // Offers touches to the running scene of `director`, stamps listeners with `clock` (neither
    // owned; both outlive the dispatcher).
    EventDispatcher(const Director& director, const FrameClock& clock)
        : director_(director), clock_(clock) {}

    void touchBegan(const Touch& touch);
    void touchEnded(const Touch& touch);
    void keyReleased(int key);
    // Offers `key` to the menu-key handlers (see the invariants); whether one took it.
    bool menuKey(MenuKey key);

    int addKeyListener(KeyListener listener);
    // Registers `handler` for menu keys on `node` (a Menu), until the node goes. The handler
    // answers whether it took the key.
    void addMenuKeyHandler(Node* node, std::function<bool(MenuKey)> handler);
    // Forgets everything of `node` (its destructor calls this).
    void removeNode(const Node* node);

private:
    struct Claim {
        int touchId;
        Node* node;
        std::size_t index;
    };
    struct MenuKeyEntry {
        Node* node;
        std::function<bool(MenuKey)> handler;
        int since;
    };
    struct KeyEntry {
        KeyListener listener;
        int id;
        int since;
    };
    void collect(Node* node);

    const Director& director_;
    const FrameClock& clock_;
    std::vector<Claim> claims_;
    std::vector<Claim> ending_;
    std::vector<Node*> order_;
    std::vector<KeyEntry> keys_;
    std::vector<MenuKeyEntry> menuKeys_;
    int nextKeyId_ = 1;
};

}  // namespace engine
