// An in-process game for the rule tests: the real headless backend and the real assets, an engine
// with a fixed seed, its own game state, the application launched (the title scene runs), and
// every trace event and every typed game event kept. Scenes are reached through the friend
// accessors below.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/director.h"
#include "engine/engine.h"
#include "engine/scene_graph/scene.h"
#include "engine/services/trace_event.h"
#include "game/game.h"
#include "platform/backends.h"
#include "scenes/play/game_scene.h"
#include "scenes/title/intro_scene.h"

// Reaches the play scene's fields and handlers.
struct GameSceneTestAccess {
    static engine::Sprite* ball(GameScene& g) { return g.ball; }
    static engine::PhysicsBody* ballBody(GameScene& g) { return g.ballBody; }
    static engine::Sprite* segment(GameScene& g, int sideTag) { return g.segments[sideTag - 1]; }
    static engine::PhysicsBody* sideBody(GameScene& g, int sideTag) {
        return g.segmentBodies[sideTag - 1];
    }
    static engine::Label* scoreLabel(GameScene& g) { return g.scoreLabel; }
    static bool& wrongSideHit(GameScene& g) { return g.wrongSideHit; }
    static bool& contactLocked(GameScene& g) { return g.contactLocked; }
    static int pointToggle(GameScene& g) { return g.pointToggle; }
    // The floor: the layer's child with a body and tag 0.
    static engine::PhysicsBody* floorBody(GameScene& g) {
        for (const auto& child : g.children()) {
            if (child->physicsBody() && child->tag() == 0 && child.get() != g.ball) {
                return child->physicsBody();
            }
        }
        return nullptr;
    }
};

// Reaches the demonstration's fields and handlers.
struct DemoHostTestAccess {
    static engine::Sprite* ball(DemoHost& d) { return d.demoBall; }
    static engine::Sprite* shadow(DemoHost& d) { return d.demoShadow; }
    static engine::PhysicsBody* ballBody(DemoHost& d) { return d.demoBallBody; }
    static bool& locked(DemoHost& d) { return d.demoContactLocked; }
    static bool contact(DemoHost& d, engine::PhysicsContact& c) { return d.demoContact(c); }
    static void step(DemoHost& d) { d.demoStep(1.0f / 60); }
};

namespace game_test {

inline engine::EngineDef engineDef(std::uint32_t seed) {
    engine::EngineDef def;
    def.seed = seed;
    def.assetsDir = TILT_ASSETS_DIR;
    return def;
}

// The first layer of a scene cast to its class, or null.
template <class T>
T* layerOf(engine::Scene* scene) {
    if (scene == nullptr || scene->children().empty()) return nullptr;
    return dynamic_cast<T*>(scene->children().front().get());
}

class Game {
public:
    explicit Game(std::uint32_t seed = 1)
        : engine_(platform::createHeadlessPlatform({}), engineDef(seed)) {
        engine_.trace().addObserver([this](const engine::TraceEvent& e) { events.push_back(e); });
        engine_.log().setQuiet(true);
        state_.addListener([this](const game::GameEvent& e) { gameEvents.push_back(e); });
        app_ = nativeStartupHook(engine_, state_);
        launched = engine_.launch(app_.get());
    }

    engine::Engine& engine() { return engine_; }
    // The run's game state and its shared values.
    game::Game& state() { return state_; }
    Universal& universal() { return state_.universal(); }
    engine::Director& director() { return engine_.director(); }

    IntroScene* intro() { return layerOf<IntroScene>(director().runningScene()); }
    GameScene* play() { return layerOf<GameScene>(director().runningScene()); }

    // Pushes a new play scene (as a tap on the title does, without the tap) and returns it.
    GameScene* startGame() {
        director().pushScene(GameScene::createScene(engine_, state_));
        return play();
    }

    void ticks(int n, const std::vector<engine::InputEvent>& first = {}) {
        for (int i = 0; i < n; ++i)
            engine_.tick(i == 0 ? first : std::vector<engine::InputEvent>{});
    }
    // One frame with a tap (down and up) at `p`.
    void tap(engine::Vec2 p) {
        engine::InputEvent down;
        down.type = engine::InputEvent::Type::TouchDown;
        down.position = p;
        engine::InputEvent up = down;
        up.type = engine::InputEvent::Type::TouchUp;
        engine_.tick({down, up});
    }

    // Trace events named `name` from index `from` on, in order, as "name:detail" texts.
    std::vector<std::string> names(const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            if (e.name() != name) continue;
            if (name == "sound")
                out.push_back(e.json.value("file", ""));
            else if (name == "log")
                out.push_back(e.json.value("text", ""));
            else if (name == "push")
                out.push_back(e.json.value("scene", ""));
            else if (name == "host")
                out.push_back(e.json.value("json", ""));
            else
                out.push_back(e.json.dump());
        }
        return out;
    }
    void clearEvents() { events.clear(); }

    std::vector<engine::TraceEvent> events;
    std::vector<game::GameEvent> gameEvents;
    bool launched = false;

private:
    // Before the engine, so it goes after the engine's scenes.
    game::Game state_;
    engine::Engine engine_;
    std::unique_ptr<GameApp> app_;
};

}  // namespace game_test
