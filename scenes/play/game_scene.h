// The play scene: the heptagon of seven sides, the ball, the score label, the taps that turn the
// heptagon, the contact rule, scoring and the loss.
#pragma once

#include <array>
#include <memory>

#include "engine/color_layer.h"
#include "engine/label.h"
#include "engine/physics_body.h"
#include "engine/scene.h"
#include "engine/sprite.h"

class GameScene : public engine::ColorLayer {
public:
    GameScene();
    ~GameScene() override;

    static std::unique_ptr<engine::Scene> createScene();
    static std::unique_ptr<GameScene> create();
};
