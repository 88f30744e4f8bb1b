// Fuzz target: loading a shape file. Whatever the file holds, loading gives a list of bodies
// (a bad body is left out and logged, no name twice), and every body it lists can be made, put in a
// physics world the way the play scene does it, and stepped with a ball bouncing on it.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/physics/physics_body.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/shape_cache.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"
#include "fuzz/fuzz_env.h"

namespace {

void fail(const std::string& what, const std::string& detail = "") {
    fuzz_env::fail("fuzz_shape_cache", what, detail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    engine::Engine& eng = fuzz_env::engine();
    engine::ShapeCache& cache = eng.shapes();
    cache.loadText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.plist");

    engine::SceneDef def;
    def.name = "FuzzScene";
    def.physics = true;
    std::unique_ptr<engine::Scene> scene = engine::Scene::create(eng, def);
    engine::Node* heptagon = scene->addChild(engine::Node::create(eng));
    heptagon->setPosition({375.0f, 667.0f});
    const std::vector<std::string> names = cache.names();
    if (std::set<std::string>(names.begin(), names.end()).size() != names.size())
        fail("a body name listed twice");
    int sides = 0;
    for (const std::string& name : names) {
        std::unique_ptr<engine::PhysicsBody> body = cache.createBody(name);
        if (!body) fail("a listed body cannot be made", name);
        // As the play scene does: a side on the turning heptagon, its body a non-dynamic wall.
        engine::Node* node = heptagon->addChild(engine::Node::create(eng));
        engine::PhysicsBody* attached = node->setPhysicsBody(std::move(body));
        attached->setGravityEnable(false);
        attached->setDynamic(false);
        attached->setContactTestBitmask(1);
        if (++sides == 8) break;  // the game uses seven
    }
    if (sides == 0) return 0;

    engine::Node* ball = scene->addChild(engine::Node::create(eng));
    ball->setPosition({375.0f, 667.0f});
    engine::PhysicsBody* ballBody = ball->setPhysicsBody(engine::PhysicsBody::circle(30.0f));
    ballBody->setVelocityLimit(850.0f);
    ballBody->setContactTestBitmask(1);
    for (int frame = 0; frame < 4; ++frame) {
        heptagon->setRotation(static_cast<float>(frame) * 51.0f);
        scene->physicsWorld()->step();
    }
    const engine::Vec2 p = ball->position();
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) fail("the ball left the finite plane");
    return 0;
}
