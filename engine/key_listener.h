// A fixed-priority keyboard listener: it belongs to no node and is never paused
// (Engine::addKeyListener).
#pragma once

#include <functional>

namespace engine {

struct KeyListener {
    // Called with the key code when a key is released; may be empty.
    std::function<void(int key)> released;
    // Listeners hear a key in ascending priority, ties in the order they were added. Default 1.
    int priority = 1;
};

}  // namespace engine
