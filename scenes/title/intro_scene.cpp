#include "scenes/title/intro_scene.h"

#include <cstdio>
#include <utility>

#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/sprite.h"
#include "game/host_messages.h"
#include "game/modes.h"
#include "game/text_styles.h"
#include "game/universal.h"
#include "scenes/play/game_scene.h"
#include "scenes/scene_factory.h"

namespace {

constexpr float kGravityY = -1500.0f;
constexpr float kBounceImpulseY = 9000.0f;
constexpr int kKeyPriority = 1;

constexpr const char* kBestFont = game::kBestText.font;
constexpr float kBestFontSize = game::kBestText.size;
const engine::Color3 kBestColour{85, 85, 85};
constexpr std::uint8_t kBestOpacity = 150;
constexpr int kBestZ = 10;

}  // namespace

IntroScene::IntroScene(engine::Engine& engine, game::Game& game)
    : DemoHost(engine, game, DemoSettings{engine::Vec2{0.0f, kBounceImpulseY}}) {}

IntroScene::~IntroScene() = default;

std::unique_ptr<IntroScene> IntroScene::create(engine::Engine& engine, game::Game& game) {
    return createLayer<IntroScene>(engine, game, "IntroScene");
}

std::unique_ptr<engine::Scene> IntroScene::createScene(engine::Engine& engine, game::Game& game) {
    return createLayerScene<IntroScene>(engine, game, "IntroScene", kGravityY);
}

// The store is read (and flushed) before anything is shown, and the mode set to the first one
// before the listeners exist; the nodes then go in from the back to the front.
bool IntroScene::init() {
    if (!initWithColor(engine::Color4{255, 255, 255, 255})) return false;

    engine::Engine& engine = this->engine();
    const engine::Size visible = engine.director().visibleSize();
    const engine::Vec2 origin = engine.director().visibleOrigin();
    const float w = visible.width;
    const float h = visible.height;
    const float ox = origin.x;
    const float oy = origin.y;

    // The saved records; an absent key reads 0.
    engine::Store& store = engine.store();
    Universal& u = universal();
    u.GAMESPLAYED = store.getInt(kKeyGamesPlayed);
    for (const Mode& mode : kModes) u.*mode.best = store.getInt(mode.bestKey);
    store.flush();

    // The title always starts in the first mode.
    const Mode& first = kModes.front();
    u.GAME_STATE = first.state;

    engine::TouchListener touch;
    touch.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touch.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    addTouchListener(std::move(touch));

    addDemoContactListener();

    // Fixed priority: never paused, so the back key ends the run from every scene.
    engine::KeyListener key;
    key.released = [&engine, &game = game()](int k) { onKeyReleased(engine, game, k); };
    key.priority = kKeyPriority;
    engine.addKeyListener(std::move(key));

    addDemoFloor();

    // The title picture.
    auto title = engine::Sprite::create(engine, "title.png");
    title->setPosition({w / 2 + ox, static_cast<float>(h / 1.45) + oy});
    title->setScale(1.0f);
    addChild(std::move(title), 0);

    addDemoShadow();
    addDemoBall();

    // The best score of the first mode.
    char text[32];
    std::snprintf(text, sizeof text, game::kBestFormat, u.*first.best);
    auto best = engine::Label::createWithTTF(engine, text, kBestFont, kBestFontSize);
    best->setOpacity(kBestOpacity);
    best->setColor(kBestColour);
    best->setAnchor({0.5f, 1.0f});
    best->setPosition({w / 2, h / 2});
    addChild(std::move(best), kBestZ);

    scheduleUpdate([this](float dt) { demoStep(dt); });
    return true;
}

bool IntroScene::onTouchBegan(const engine::Touch&) {
    return true;
}

void IntroScene::onTouchEnded(const engine::Touch&) {
    engine().director().pushScene(GameScene::createScene(engine(), game()));
    sendHostMessage(engine().host(), "gameSceneAnalytics");
    for (const Mode& mode : kModes) universal().*mode.score = 0;
}

void IntroScene::onKeyReleased(engine::Engine& engine, game::Game& game, int) {
    // A game ended by the back key still counts: its best score and the games played are saved
    // before the run ends, as a lost game's are.
    game.keepGameInProgress();
    engine.director().end();
}
