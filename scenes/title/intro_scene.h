// The title scene: the title picture, the mode-0 best score and the demonstration. A touch that
// ends anywhere starts a game; releasing any key ends the application from every scene.
//
// Built once per run, by start-up, and kept at the bottom of the scene stack: covered, it is
// paused entirely (the demonstration stands still), but its key listener has a fixed priority,
// belongs to no node and stays in force for the whole run.
#pragma once

#include <memory>

#include "engine/scene_graph/node.h"
#include "engine/scene_graph/scene.h"
#include "scenes/title/demo_host.h"

class IntroScene : public DemoHost {
public:
    // `game`: the run's game state (not owned; it outlives the engine).
    IntroScene(engine::Engine& engine, game::Game& game);
    ~IntroScene() override;

    // A physics scene of `engine` named "IntroScene" (gravity (0, -1500), no debug drawing)
    // holding one built IntroScene layer at z-order 0. If the layer cannot be built the log says
    // so and the scene stays empty.
    static std::unique_ptr<engine::Scene> createScene(engine::Engine& engine, game::Game& game);
    // A built layer of `engine` named "IntroScene", or null when its initialisation fails.
    static std::unique_ptr<IntroScene> create(engine::Engine& engine, game::Game& game);

    // Reads the saved records, sets mode 0, registers the listeners and builds the floor, the
    // title picture, the demonstration and the best-score label. False only when the colour
    // layer cannot be initialised.
    bool init();

    // Claims every touch, so that its end comes here.
    bool onTouchBegan(const engine::Touch& touch);
    // Starts a game: pushes a new play scene, sends "gameSceneAnalytics", zeroes both scores.
    void onTouchEnded(const engine::Touch& touch);
    // Keeps `game`'s game in progress, if any (its best score and the games played are saved),
    // then ends `engine`'s application, whatever the key. Static: the key listener outlives
    // every scene paused beneath others, so it holds the engine and the game state, not the layer.
    static void onKeyReleased(engine::Engine& engine, game::Game& game, int key);
};
