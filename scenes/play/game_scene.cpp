#include "scenes/play/game_scene.h"

#include <cstdio>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/engine.h"
#include "engine/physics/physics_world.h"
#include "game/host_messages.h"
#include "game/modes.h"
#include "game/text_styles.h"
#include "game/universal.h"
#include "scenes/results/game_over.h"
#include "scenes/scene_factory.h"

namespace {

constexpr float kGravityY = -1500.0f;

const engine::Size kFloorSize{1000.0f, 800.0f};
const engine::Size kBallSize{60.0f, 60.0f};
constexpr float kBallScale = 1.2f;
constexpr float kBallMass = 0.9f;
constexpr float kBallSpeedLimit = 850.0f;
constexpr int kBallBodyTag = 8;
const engine::Vec2 kHitImpulse{0.0f, 9000.0f};
// The walls (floor and sides) are of one category that their collision mask leaves out: two
// walls never move each other, so Chipmunk need not test them against each other every step.
// The ball keeps all bits and so still meets every wall.
constexpr std::uint32_t kWallCategory = 1u << 1;
constexpr std::uint32_t kWallCollision = ~kWallCategory;

constexpr const char* kScoreFont = game::kScoreText.font;
constexpr float kScoreFontSize = game::kScoreText.size;
const engine::Color3 kScoreColour{85, 85, 85};
constexpr std::uint8_t kScoreOpacity = 150;
constexpr int kScoreZ = 10;
constexpr float kScoreTopMargin = 75.0f;

}  // namespace

GameScene::GameScene(engine::Engine& engine, game::Game& game)
    : ColorLayer(engine), game_(game), u_(game.universal()) {}
GameScene::~GameScene() {
    endInProgress();
}

std::unique_ptr<GameScene> GameScene::create(engine::Engine& engine, game::Game& game) {
    return createLayer<GameScene>(engine, game, "GameScene");
}

std::unique_ptr<engine::Scene> GameScene::createScene(engine::Engine& engine, game::Game& game) {
    return createLayerScene<GameScene>(engine, game, "GameScene", kGravityY);
}

void GameScene::play(const char* file) {
    engine().sound().play(file);
}

int GameScene::nextBallTag(int current, int r) {
    const int candidate = colours::kFirstBallTag + 1 + r;
    return candidate == current ? colours::kFirstBallTag : candidate;
}

const ColourTimers<GameScene>& GameScene::colourTimers() {
    static const ColourTimers<GameScene> timers{
        colours::kFirstBallTag,
        {"setTag8", "setTag9", "setTag10", "setTag11", "setTag12", "setTag13", "setTag14"},
        {&GameScene::setTag8, &GameScene::setTag9, &GameScene::setTag10, &GameScene::setTag11,
         &GameScene::setTag12, &GameScene::setTag13, &GameScene::setTag14}};
    return timers;
}

// The steps run in this order on purpose: listeners, the first host message, the score start,
// then the nodes from the back (floor) to the front (label), and the update last.
bool GameScene::init() {
    if (!initWithColor(engine::Color4{255, 255, 255, 255})) return false;
    readVisibleArea();
    addTapListener();
    addContactRule();
    sendHostMessage(engine().host(), "GameScreenCalled");
    startScore();
    u_.TOUCH_LOCK = false;
    addFloor();
    addSides();
    addBall();
    wrongSideHit = false;
    contactLocked = false;
    u_.GAME_OVER = false;
    pointToggle = 0;
    addScoreLabel();
    scheduleUpdate([this](float dt) { update(dt); });
    // Until it is lost, the back key keeps this game before the run ends.
    inProgress_ = true;
    game_.setGameInProgress([this] { endedByBack(); });
    return true;
}

// --- building ---

void GameScene::readVisibleArea() {
    const engine::Director& director = engine().director();
    visibleSize = director.visibleSize();
    visibleOrigin = director.visibleOrigin();
}

void GameScene::addTapListener() {
    engine::TouchListener touch;
    touch.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touch.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    touch.swallow = false;
    addTouchListener(std::move(touch));
}

void GameScene::addContactRule() {
    engine::ContactListener contact;
    contact.begin = [this](engine::PhysicsContact& c) { return onContactBegin(c); };
    addContactListener(std::move(contact));
}

void GameScene::startScore() {
    // Each game plays from a seed of its own, so its replay needs nothing from the games before.
    const std::optional<std::uint32_t> seed = game_.nextSeed();
    if (seed) engine().random().seed(*seed);
    // A fresh game starts from 0; a free life keeps the lost game's score.
    const bool freeLife = u_.REWARD_USED;
    const Mode* mode = currentMode(u_);
    if (mode != nullptr) {
        game_.emit(game::GameStarted{mode->state, freeLife ? u_.*mode->score : 0, freeLife,
                                     seed.value_or(0)});
    }
    if (!freeLife) {
        if (mode != nullptr) u_.*mode->score = 0;
        u_.REWARD_PRESSED = false;
    } else {
        engine().log().write("rewards video round");
        u_.REWARD_USED = false;
    }
}

void GameScene::addFloor() {
    // A static box under the heptagon; touching it is a miss.
    auto floor = engine::Sprite::create(engine());
    floor->setPosition(
        {visibleSize.width / 2, static_cast<float>(visibleOrigin.y - visibleSize.height / 7.5)});
    engine::Sprite* floorNode = floor.get();
    engine::PhysicsBody* floorBody = floor->setPhysicsBody(engine::PhysicsBody::box(kFloorSize));
    addChild(std::move(floor), 0);
    floorNode->setTag(colours::kFloorTag);
    floorBody->setTag(colours::kFloorTag);
    floorBody->setGravityEnable(false);
    floorBody->setContactTestBitmask(1);
    floorBody->setCategoryBitmask(kWallCategory);
    floorBody->setCollisionBitmask(kWallCollision);
    floorBody->setDynamic(false);
}

void GameScene::addSides() {
    // One picture (drawn by side 1) and seven bodies, all at the centre of the screen.
    engine::ShapeCache& shapes = engine().shapes();
    for (int k = 1; k <= colours::kSides; ++k) {
        auto side = engine::Sprite::create(engine(), "heptagon.png");
        engine::Sprite* sprite = side.get();
        segments[k - 1] = sprite;
        sprite->setTag(k);
        sprite->setPosition(centre());
        const bool first = k == 1;
        addChild(std::move(side), first ? 2 : 0);
        sprite->setVisible(first);
        // A missing body has already been logged by the shape cache; the side then only shows.
        if (auto body = shapes.createBody(colours::sideBodyName(k))) {
            engine::PhysicsBody* attached = sprite->setPhysicsBody(std::move(body));
            segmentBodies[k - 1] = attached;
            attached->setTag(k);
            attached->setGravityEnable(false);
            attached->setDynamic(false);
            attached->setContactTestBitmask(1);
            attached->setCategoryBitmask(kWallCategory);
            attached->setCollisionBitmask(kWallCollision);
        }
    }
}

void GameScene::addBall() {
    // Green, at the heptagon's centre, at rest; under the heptagon's picture.
    auto ballSprite =
        engine::Sprite::create(engine(), colours::ballTexture(colours::kFirstBallTag));
    ball = ballSprite.get();
    ball->setTag(colours::kFirstBallTag);
    ball->setPosition(centre());
    ball->setScale(kBallScale);
    addChild(std::move(ballSprite), 1);
    // Attached after the scale is set: the box keeps its 60 x 60 size.
    ballBody = ball->setPhysicsBody(engine::PhysicsBody::box(kBallSize));
    ballBody->setTag(kBallBodyTag);
    ballBody->setGravityEnable(true);
    ballBody->setContactTestBitmask(1);
    ballBody->setMass(kBallMass);
    ballBody->setRotationEnable(false);
    ballBody->setVelocityLimit(kBallSpeedLimit);
}

void GameScene::addScoreLabel() {
    // The current mode's score; no text for a value of GAME_STATE that is no mode.
    char text[16] = "";
    if (const Mode* mode = currentMode(u_)) {
        shownScore_ = u_.*mode->score;
        std::snprintf(text, sizeof text, "%d", shownScore_);
    }
    auto label = engine::Label::createWithTTF(engine(), text, kScoreFont, kScoreFontSize);
    label->setColor(kScoreColour);
    label->setOpacity(kScoreOpacity);
    label->setAnchor({0.5f, 1.0f});
    label->setPosition({visibleSize.width / 2, visibleSize.height - kScoreTopMargin});
    scoreLabel = addChild(std::move(label), kScoreZ);
}

engine::Vec2 GameScene::centre() const {
    return {visibleSize.width / 2 + visibleOrigin.x, visibleSize.height / 2 + visibleOrigin.y};
}

// --- taps ---

void GameScene::turn(const Turn& t, bool release) {
    for (int k = 0; k < colours::kSides; ++k) {
        std::vector<std::unique_ptr<engine::Action>> steps;
        steps.push_back(engine::rotateBy(t.seconds, t.degrees));
        if (release && k == colours::kSides - 1) {
            steps.push_back(engine::callFunc([this] { touchRelease(nullptr); }));
        }
        segments[static_cast<std::size_t>(k)]->runAction(engine::sequence(std::move(steps)));
    }
}

bool GameScene::onTouchBegan(const engine::Touch& touch) {
    const Mode* mode = currentMode(u_);
    if (mode == nullptr) return true;
    const TapScheme& taps = mode->taps;
    if (taps.stopsAtGameOver && u_.GAME_OVER) return true;

    const float x = touch.location.x;
    const float middle = visibleSize.width / 2;
    const Turn* t = x > middle ? &taps.right : x < middle ? &taps.left : nullptr;
    if (t == nullptr && taps.middleTurns) t = &taps.right;
    if (t == nullptr) return true;

    // The log line comes before the lock is consulted: a refused tap still writes it.
    if (t->log != nullptr) engine().log().write(t->log);
    if (taps.oneAtATime) {
        if (u_.TOUCH_LOCK) return true;
        u_.TOUCH_LOCK = true;
    }
    turn(*t, taps.oneAtATime);
    return true;
}

void GameScene::onTouchEnded(const engine::Touch&) {}

void GameScene::touchRelease(engine::Node*) {
    u_.TOUCH_LOCK = false;
}

// --- the contact rule ---

bool GameScene::onContactBegin(engine::PhysicsContact& contact) {
    engine::Node* a = contact.nodeA();
    engine::Node* b = contact.nodeB();
    if (a == nullptr || b == nullptr) return true;
    // Every colour, all four tests, no early exit: a hit changes no tag, so later tests see the
    // same tags and at most one of them holds.
    for (int s = colours::kFirstSideTag; s < colours::kFirstSideTag + colours::kSides; ++s) {
        const int ballTag = s + colours::kFirstBallTag - colours::kFirstSideTag;
        if (a->tag() == s && b->tag() == ballTag) hit();
        if (b->tag() == s && a->tag() == ballTag) hit();
        if (a->tag() != s && b->tag() == ballTag) wrongSideHit = true;
        if (b->tag() != s && a->tag() == ballTag) wrongSideHit = true;
    }
    return true;
}

void GameScene::hit() {
    if (contactLocked) return;
    contactLocked = true;
    const int r = engine().random().uniformInt(0, 5);
    const int next = nextBallTag(ball->tag(), r);
    ball->setTexture(colours::ballTexture(next));
    colourTimers().schedule(*this, next);
    ballBody->applyImpulse(kHitImpulse);
    point();
}

// --- scoring ---

void GameScene::point() {
    const Mode* mode = currentMode(u_);
    if (mode == nullptr) return;
    u_.*mode->score += 1;
    game_.emit(game::PointScored{mode->state, u_.*mode->score});
    if (pointToggle == 0) {
        play(mode->pointSounds[0]);
        pointToggle = 1;
    } else {
        play(mode->pointSounds[1]);
        pointToggle = 0;
    }
}

// --- the frame ---

void GameScene::update(float) {
    if (const Mode* mode = currentMode(u_)) showScore(u_.*mode->score);

    ball->setPositionX(visibleSize.width / 2);

    if (!u_.GAME_OVER && wrongSideHit) lose();
}

void GameScene::showScore(int score) {
    if (score == shownScore_) return;
    shownScore_ = score;
    char text[16];
    std::snprintf(text, sizeof text, "%d", score);
    scoreLabel->setString(text);
}

bool GameScene::saveBests() {
    engine::Store& store = engine().store();
    // Every mode's best score, whatever the mode; they reach the disk before the results scene
    // reads them back.
    const Mode* current = currentMode(u_);
    bool newBest = false;
    for (const Mode& mode : kModes) {
        if (u_.*mode.score > u_.*mode.best) {
            u_.*mode.best = u_.*mode.score;
            store.setInt(mode.bestKey, u_.*mode.best);
            store.flush();
            newBest = newBest || &mode == current;
        }
    }
    return newBest;
}

void GameScene::lose() {
    engine::Engine& engine = this->engine();
    endInProgress();
    const Mode* current = currentMode(u_);
    const bool newBest = saveBests();
    u_.BALL_TAG = ball->tag();
    if (current != nullptr) game_.emit(game::GameLost{current->state, u_.*current->score, newBest});
    engine.director().pushScene(GameOver::createScene(engine, game_));
    play("loss.mp3");
    u_.GAME_OVER = true;
}

void GameScene::endedByBack() {
    inProgress_ = false;
    const Mode* current = currentMode(u_);
    const bool newBest = saveBests();
    // Counted as the results scene counts a lost game, which will not come.
    engine::Store& store = engine().store();
    const int played = store.getInt(kKeyGamesPlayed);
    u_.GAMESPLAYED = played < std::numeric_limits<int>::max() ? played + 1 : played;
    store.setInt(kKeyGamesPlayed, u_.GAMESPLAYED);
    store.flush();
    if (current != nullptr) {
        game_.emit(game::GameLost{current->state, u_.*current->score, newBest, /*ended=*/true});
    }
}

void GameScene::endInProgress() {
    if (!inProgress_) return;
    inProgress_ = false;
    game_.setGameInProgress(nullptr);
}

// --- colour timers ---

void GameScene::setBallTag(int tag) {
    colourTimers().fire(*this, *ball, tag, contactLocked);
}

void GameScene::setTag8(float) {
    setBallTag(8);
}
void GameScene::setTag9(float) {
    setBallTag(9);
}
void GameScene::setTag10(float) {
    setBallTag(10);
}
void GameScene::setTag11(float) {
    setBallTag(11);
}
void GameScene::setTag12(float) {
    setBallTag(12);
}
void GameScene::setTag13(float) {
    setBallTag(13);
}
void GameScene::setTag14(float) {
    setBallTag(14);
}
