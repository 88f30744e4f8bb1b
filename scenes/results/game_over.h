// The results scene: counts the game, sends the host requests, shows the scores and the buttons,
// and runs the demonstration in the lost ball's colour.
#pragma once

#include <memory>

#include "engine/scene.h"
#include "scenes/title/demo_host.h"

class GameOver : public DemoHost {
public:
    GameOver();
    ~GameOver() override;

    static std::unique_ptr<engine::Scene> createScene();
    static std::unique_ptr<GameOver> create();
};
