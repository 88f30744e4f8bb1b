// The application object: configures the view, preloads sounds and textures, runs the title
// scene first and loads the shape file; stops and restarts the frame loop with the app's
// lifecycle. It holds no engine: each call works on the engine that makes it. It holds the run's
// game state (not owned), which it hands to the title scene and shows in the dump.
#pragma once

#include <memory>

#include "engine/application.h"
#include "game/game.h"

class GameApp : public engine::Application {
public:
    // `game`: the run's game state (not owned; it must outlive the engine this app launches).
    explicit GameApp(game::Game& game) : game_(game) {}
    ~GameApp() override;
    bool launched(engine::Engine& engine) override;
    void enteredBackground(engine::Engine& engine) override;
    void enteringForeground(engine::Engine& engine) override;
    void glContextAttrs() override;

private:
    game::Game& game_;
};

// The native start-up hook, called once per run by the run's composition after `engine` exists:
// writes one debug line naming itself under the tag "main" to the engine's log and creates the
// run's GameApp over `game`. The caller owns it and keeps it for as long as the engine lives.
std::unique_ptr<GameApp> nativeStartupHook(engine::Engine& engine, game::Game& game);
