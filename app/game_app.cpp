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
nlohmann::json universalState(const Universal& u) {
    return nlohmann::json{
        {"TOUCH_LOCK", u.TOUCH_LOCK},       {"SCORE", u.SCORE},
        {"HIGH_SCORE", u.HIGH_SCORE},       {"GAMESPLAYED", u.GAMESPLAYED},
        {"BALL_TAG", u.BALL_TAG},           {"GAME_OVER", u.GAME_OVER},
        {"GAME_STATE", u.GAME_STATE},       {"SCORETWO", u.SCORETWO},
        {"HIGH_SCORETWO", u.HIGH_SCORETWO}, {"AD_COUNT", u.AD_COUNT},
        {"REWARD_USED", u.REWARD_USED},     {"REWARD_PRESSED", u.REWARD_PRESSED},
    };
}

}  // namespace

GameApp::~GameApp() = default;

// Start-up in a fixed order: the view, the frame rate and the design resolution, the preloads,
// the title scene, and only then the shape file (the title scene takes no body from it).
bool GameApp::launched(engine::Engine& engine) {
    const Universal& u = game_.universal();
    engine::setUniversalProvider(engine, [&u] { return universalState(u); });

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
    director.runWithScene(IntroScene::createScene(engine, game_));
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

std::unique_ptr<GameApp> nativeStartupHook(engine::Engine& engine, game::Game& game) {
    engine.log().write("main: nativeStartupHook");
    return std::make_unique<GameApp>(game);
}
