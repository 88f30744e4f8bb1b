// A scene's own Chipmunk space. One fixed step of 1/60 s per frame while the scene runs.
// Contact-begin listeners of the scene's nodes run inside step(); their answer false makes the
// world ignore that contact. After step(), dynamic bodies have written their pose to their nodes.
#pragma once

#include <memory>

#include "engine/types.h"

namespace engine {

class PhysicsBody;
class Scene;
struct WorldImpl;

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene* scene);
    ~PhysicsWorld();

    // Design units per second squared; the scene definition sets it. Default (0, 0).
    void setGravity(Vec2 gravity);
    Vec2 gravity() const;
    // Debug drawing of shapes; only 0 (none) is supported, and it is the default.
    void setDebugDrawMask(int mask);

    // Advances the world by one frame: moving walls follow their nodes, the space steps,
    // dynamic bodies write back to their nodes.
    void step();

    // Internal: bodies join and leave with their nodes. A body added inside the step joins right
    // after it; removing one inside the step stops the program with a message.
    void addBody(PhysicsBody* body);
    void removeBody(PhysicsBody* body);
    WorldImpl* impl() const { return impl_.get(); }

private:
    std::unique_ptr<WorldImpl> impl_;
};

}  // namespace engine
