#include "scenes/results/game_over.h"

#include "engine/physics_world.h"

GameOver::GameOver() : DemoHost(DemoSettings{engine::Vec2{0.0f, 2000.0f}}) {}

GameOver::~GameOver() = default;

std::unique_ptr<GameOver> GameOver::create() {
    auto layer = std::make_unique<GameOver>();
    layer->initWithColor(engine::Color4{255, 255, 255, 255});
    layer->setName("GameOver");
    return layer;
}

std::unique_ptr<engine::Scene> GameOver::createScene() {
    engine::SceneDef def;
    def.name = "GameOver";
    def.physics = true;
    def.gravity = engine::Vec2{0.0f, -2600.0f};
    auto scene = engine::Scene::create(def);
    if (auto layer = create()) scene->addChild(std::move(layer));
    return scene;
}
