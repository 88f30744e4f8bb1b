// The application object: configures the view, preloads sounds and textures, runs the title
// scene first and loads the shape file; stops and restarts the frame loop with the app's
// lifecycle. It holds no engine: each call works on the engine that makes it.
#pragma once

#include "engine/application.h"

class GameApp : public engine::Application {
public:
    ~GameApp() override;
    bool launched(engine::Engine& engine) override;
    void enteredBackground(engine::Engine& engine) override;
    void enteringForeground(engine::Engine& engine) override;
    void glContextAttrs() override;
};

// The native start-up hook, called once by the program's entry after `engine` exists: writes
// one debug line naming itself under the tag "main" to the engine's log and creates the single
// GameApp, which lives for the rest of the process (never destroyed by the game).
GameApp* nativeStartupHook(engine::Engine& engine);
