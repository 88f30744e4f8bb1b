#include "engine/scene_graph/scene.h"

#include "engine/director.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/node_context.h"

namespace engine {

Scene::Scene(Engine& engine, const SceneDef& def) : Node(engine) {
    setName(def.name);
    setContentSize(context().director->visibleSize());
    scene_ = this;
    if (def.physics) {
        world_ = std::make_unique<PhysicsWorld>(this);
        world_->setGravity(def.gravity);
    }
}

Scene::~Scene() {
    // Bodies leave the world with their nodes, so the nodes go first.
    destroyChildren();
    leaveWorld();
    world_.reset();
}

std::unique_ptr<Scene> Scene::create(Engine& engine, const SceneDef& def) {
    return std::make_unique<Scene>(engine, def);
}

}  // namespace engine
