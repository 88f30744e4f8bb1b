// What a node reaches of the engine it was created with: the tables its actions, timers,
// updates and listeners live in, the texture cache (sprite and label sizes), the director (the
// visible size), the frame clock and the trace (a menu's focus). The engine makes one context when
// it is made and hands it to every node created with it; nodes never look for an engine, so two
// engines side by side keep their nodes apart.
//
// Invariants: every pointer is non-owning, set, and outlives the nodes (the engine destroys its
// scenes before its services). The engine itself is only declared here: scene-graph sources do
// not include engine/engine.h.
#pragma once

namespace engine {

class ActionManager;
class Director;
class Engine;
class EventDispatcher;
class FrameClock;
class Scheduler;
class TextureCache;
class Trace;

struct NodeContext {
    // The engine the node belongs to (what Node::engine() answers).
    Engine* engine = nullptr;
    Scheduler* scheduler = nullptr;
    ActionManager* actions = nullptr;
    EventDispatcher* events = nullptr;
    TextureCache* textures = nullptr;
    // Read for the visible size only.
    const Director* director = nullptr;
    const FrameClock* clock = nullptr;
    Trace* trace = nullptr;
};

// The context `engine` hands to the nodes created with it (defined with the engine, in
// engine/engine.cpp).
const NodeContext& nodeContext(Engine& engine);

}  // namespace engine
