#include "app/game_app.h"

#include <nlohmann/json.hpp>

#include "engine/design.h"
#include "engine/director.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "game/universal.h"
#include "scenes/title/intro_scene.h"

namespace {

constexpr const char* kViewName = "tiltorbit";
constexpr const char* kShapeFile = "physics/multiple.plist";

constexpr const char* kSounds[] = {"point1.mp3", "point2.mp3", "loss.mp3"};
constexpr const char* kTextures[] = {"blue.png",     "gray.png",   "green.png",
                                     "heptagon.png", "orange.png", "purple.png",
                                     "red.png",      "shadow.png", "yellow.png"};

// Every member of the shared state by its name, for the dump.
nlohmann::json universalState() {
    return nlohmann::json{
        {"TOUCH_LOCK", Universal::TOUCH_LOCK},       {"SCORE", Universal::SCORE},
        {"HIGH_SCORE", Universal::HIGH_SCORE},       {"GAMESPLAYED", Universal::GAMESPLAYED},
        {"BALL_TAG", Universal::BALL_TAG},           {"GAME_OVER", Universal::GAME_OVER},
        {"GAME_STATE", Universal::GAME_STATE},       {"SCORETWO", Universal::SCORETWO},
        {"HIGH_SCORETWO", Universal::HIGH_SCORETWO}, {"AD_COUNT", Universal::AD_COUNT},
        {"REWARD_USED", Universal::REWARD_USED},     {"REWARD_PRESSED", Universal::REWARD_PRESSED},
    };
}

}  // namespace

GameApp::~GameApp() = default;

// Start-up in a fixed order: the view, the frame rate and the design resolution, the preloads,
// the title scene, and only then the shape file (the title scene takes no body from it).
bool GameApp::launched(engine::Engine& engine) {
    engine::setUniversalProvider(engine, &universalState);

    engine::Director& director = engine.director();

    // The host side normally supplies the view; make one only when it has not.
    engine::View* view = director.openGLView();
    if (view == nullptr) {
        auto created = engine::View::create(kViewName);
        // Sized to the screen now, so the first scene lays itself out for the real visible area.
        created->setFrameSize(engine.platform().screenPixels());
        view = created.get();
        director.setOpenGLView(std::move(created));
    }
    director.setDisplayStats(false);
    director.setAnimationInterval(1.0f / 60);
    view->setDesignResolutionSize(engine::kDesignWidth, engine::kDesignHeight,
                                  engine::ResolutionPolicy::FixedHeight);
    // Results ignored: a missing file shows up when it is used.
    for (const char* sound : kSounds) engine.sound().preload(sound);
    for (const char* texture : kTextures) engine.textures().addImage(texture);
    director.runWithScene(IntroScene::createScene(engine));
    // After the title scene, which takes no body from the shape cache.
    engine.shapes().addShapesWithFile(kShapeFile);
    return true;
}

void GameApp::enteredBackground(engine::Engine& engine) {
    engine.director().stopAnimation();
}

void GameApp::enteringForeground(engine::Engine& engine) {
    engine.director().startAnimation();
}

void GameApp::glContextAttrs() {
    engine::View::setGLContextAttrs(engine::GLContextAttrs{8, 8, 8, 8, 24, 8});
}

GameApp* nativeStartupHook(engine::Engine& engine) {
    engine.log().write("main: nativeStartupHook");
    // The one application object; it lives for the rest of the process.
    static GameApp* const app = new GameApp();
    return app;
}
