// The title scene: the title picture, the mode-0 best score and the demonstration. A touch that
// ends anywhere starts a game; releasing any key ends the application from every scene.
#pragma once

#include <memory>

#include "engine/scene.h"
#include "scenes/title/demo_host.h"

class IntroScene : public DemoHost {
public:
    IntroScene();
    ~IntroScene() override;

    static std::unique_ptr<engine::Scene> createScene();
    static std::unique_ptr<IntroScene> create();

    bool init();
};
