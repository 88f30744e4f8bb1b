#include "engine/scene_graph/scene.h"

#include "engine/engine.h"
#include "engine/physics/physics_world.h"

namespace engine {

Scene::Scene(const SceneDef& def) {
    setName(def.name);
    setContentSize(Engine::current().director().visibleSize());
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

std::unique_ptr<Scene> Scene::create(const SceneDef& def) {
    return std::make_unique<Scene>(def);
}

}  // namespace engine
