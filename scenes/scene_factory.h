// The two factories every scene of the game shares; both make their nodes with the engine they
// are handed and give the layer the run's game state (held by reference: it outlives the
// engine). A layer factory allocates a layer, names it after its class and builds it
// (init()); a layer that fails to build is destroyed and nothing is returned. A scene factory
// makes a physics scene with the given gravity (debug drawing off) around one such layer; when
// the layer cannot be built it says so in the engine's log and returns the scene without a
// layer, rather than adding nothing as a child.
#pragma once

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/scene.h"
#include "game/game.h"

template <class Layer>
std::unique_ptr<Layer> createLayer(engine::Engine& engine, game::Game& game, const char* name) {
    auto layer = std::make_unique<Layer>(engine, game);
    layer->setName(name);
    if (!layer->init()) return nullptr;
    return layer;
}

// `gravityY` in design units per second squared (negative is down).
template <class Layer>
std::unique_ptr<engine::Scene> createLayerScene(engine::Engine& engine, game::Game& game,
                                                const char* name, float gravityY) {
    engine::SceneDef def;
    def.name = name;
    def.physics = true;
    def.gravity = engine::Vec2{0.0f, gravityY};
    auto scene = engine::Scene::create(engine, def);
    if (scene->physicsWorld()) scene->physicsWorld()->setDebugDrawMask(0);
    if (auto layer = Layer::create(engine, game)) {
        scene->addChild(std::move(layer), 0);
    } else {
        engine.log().write(std::string(name) + ": the layer could not be built");
    }
    return scene;
}
