// A small engine for physics tests: an engine on the fake platform, a scene with a physics world,
// and helpers to put bodies on nodes and step the world.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"
#include "tests/support/fake_platform.h"

namespace physics_test {

inline engine::EngineDef engineDef(const std::string& assetsDir = "assets") {
    engine::EngineDef def;
    def.assetsDir = assetsDir;
    return def;
}

// An engine plus one physics scene that is not on the director's stack: tests step its world
// by hand.
struct World {
    explicit World(engine::Vec2 gravity = {0.0f, -1500.0f})
        : engine(std::make_unique<testing_support::FakePlatform>(), engineDef()) {
        engine::SceneDef def;
        def.name = "PhysicsTest";
        def.physics = true;
        def.gravity = gravity;
        scene = engine::Scene::create(engine, def);
        world = scene->physicsWorld();
    }

    // A node at `position` with `body`, added to the scene.
    engine::Node* add(std::unique_ptr<engine::PhysicsBody> body, engine::Vec2 position,
                      int tag = 0) {
        auto node = engine::Node::create(engine);
        node->setPosition(position);
        node->setTag(tag);
        engine::Node* raw = scene->addChild(std::move(node));
        raw->setPhysicsBody(std::move(body));
        return raw;
    }

    // A non-dynamic box without gravity (a floor, a wall, a plank).
    engine::Node* addWall(engine::Size size, engine::Vec2 position, int tag = 0) {
        engine::Node* n = add(engine::PhysicsBody::box(size), position, tag);
        n->physicsBody()->setGravityEnable(false);
        n->physicsBody()->setDynamic(false);
        return n;
    }

    void steps(int frames) {
        for (int i = 0; i < frames; ++i) world->step();
    }

    engine::Engine engine;
    std::unique_ptr<engine::Scene> scene;
    engine::PhysicsWorld* world = nullptr;
};

}  // namespace physics_test
