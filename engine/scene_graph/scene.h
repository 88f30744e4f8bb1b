// The root of a node tree that the director runs: optionally with its own physics world.
// A scene's physics world, listeners, timers, updates and actions run only while it is the
// director's running scene; covered scenes are paused at once and entirely.
#pragma once

#include <memory>
#include <string>

#include "engine/scene_graph/node.h"

namespace engine {

class PhysicsWorld;

// How to create a scene.
struct SceneDef {
    // Shown in the trace ("push") and the dump; the game names a scene after its layer class.
    std::string name;
    // Whether the scene has its own physics world.
    bool physics = false;
    // The world's gravity in design units per second squared, when it has one.
    Vec2 gravity{0.0f, -1500.0f};
};

class Scene : public Node {
public:
    // A scene of `engine`, sized to its visible area.
    Scene(Engine& engine, const SceneDef& def);
    ~Scene() override;

    static std::unique_ptr<Scene> create(Engine& engine, const SceneDef& def);

    // The scene's physics world, or null when it has none. The scene owns it.
    PhysicsWorld* physicsWorld() const { return world_.get(); }

private:
    std::unique_ptr<PhysicsWorld> world_;
};

}  // namespace engine
