#include "scenes/play/game_scene.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "app/host_messages.h"
#include "app/universal.h"
#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/physics_world.h"
#include "scenes/results/game_over.h"
#include "scenes/scene_factory.h"

namespace {

constexpr float kGravityY = -1500.0f;

// One side of the heptagon, a seventh of a full turn (positive is clockwise).
constexpr float kSideDegrees = 360.0f / 7.0f;
constexpr float kMode0Seconds = 0.085f;
constexpr float kRightSeconds = 0.085f;
constexpr float kLeftSeconds = 0.08f;

const engine::Size kFloorSize{1000.0f, 800.0f};
const engine::Size kBallSize{60.0f, 60.0f};
constexpr float kBallScale = 1.2f;
constexpr float kBallMass = 0.9f;
constexpr float kBallSpeedLimit = 850.0f;
constexpr int kBallBodyTag = 8;
const engine::Vec2 kHitImpulse{0.0f, 9000.0f};
constexpr float kColourDelaySeconds = 0.25f;

constexpr const char* kScoreFont = "Avenir-Black.ttf";
constexpr float kScoreFontSize = 150.0f;
const engine::Color3 kScoreColour{85, 85, 85};
constexpr std::uint8_t kScoreOpacity = 150;
constexpr int kScoreZ = 10;
constexpr float kScoreTopMargin = 75.0f;

// Indexed by ball tag - 8.
constexpr const char* kTimerNames[colours::kSides] = {
    "setTag8", "setTag9", "setTag10", "setTag11", "setTag12", "setTag13", "setTag14"};

void play(const char* file) {
    engine::Engine::current().sound().play(file);
}

}  // namespace

GameScene::GameScene() = default;
GameScene::~GameScene() = default;

std::unique_ptr<GameScene> GameScene::create() {
    return createLayer<GameScene>("GameScene");
}

std::unique_ptr<engine::Scene> GameScene::createScene() {
    return createLayerScene<GameScene>("GameScene", kGravityY);
}

int GameScene::nextBallTag(int current, int r) {
    const int candidate = colours::kFirstBallTag + 1 + r;
    return candidate == current ? colours::kFirstBallTag : candidate;
}

// The steps run in this order on purpose: listeners, the first host message, the score start,
// then the nodes from the back (floor) to the front (label), and the update last.
bool GameScene::init() {
    // The white layer.
    if (!initWithColor(engine::Color4{255, 255, 255, 255})) return false;

    engine::Engine& engine = engine::Engine::current();
    // The visible area.
    visibleSize = engine.director().visibleSize();
    visibleOrigin = engine.director().visibleOrigin();
    const float w = visibleSize.width;
    const float h = visibleSize.height;
    const float ox = visibleOrigin.x;
    const float oy = visibleOrigin.y;

    // Taps.
    engine::TouchListener touch;
    touch.began = [this](const engine::Touch& t) { return onTouchBegan(t); };
    touch.ended = [this](const engine::Touch& t) { onTouchEnded(t); };
    touch.swallow = false;
    addTouchListener(std::move(touch));

    // The contact rule.
    engine::ContactListener contact;
    contact.begin = [this](engine::PhysicsContact& c) { return onContactBegin(c); };
    addContactListener(std::move(contact));

    sendHostMessage("GameScreenCalled");

    // A fresh game starts from 0; a free life keeps the lost game's score.
    if (!Universal::REWARD_USED) {
        if (Universal::GAME_STATE == 0) Universal::SCORE = 0;
        if (Universal::GAME_STATE == 1) Universal::SCORETWO = 0;
        Universal::REWARD_PRESSED = false;
    } else {
        engine.log().write("rewards video round");
        Universal::REWARD_USED = false;
    }

    Universal::TOUCH_LOCK = false;

    // The floor: a static box under the heptagon; touching it is a miss.
    auto floor = engine::Sprite::create();
    floor->setPosition({w / 2, static_cast<float>(oy - h / 7.5)});
    engine::Sprite* floorNode = floor.get();
    engine::PhysicsBody* floorBody = floor->setPhysicsBody(engine::PhysicsBody::box(kFloorSize));
    addChild(std::move(floor), 0);
    floorNode->setTag(colours::kFloorTag);
    floorBody->setTag(colours::kFloorTag);
    floorBody->setGravityEnable(false);
    floorBody->setContactTestBitmask(1);
    floorBody->setDynamic(false);

    // The seven sides, one picture (drawn by side 1) and seven bodies.
    for (int k = 1; k <= colours::kSides; ++k) {
        auto side = engine::Sprite::create("heptagon.png");
        engine::Sprite* sprite = side.get();
        segments[k - 1] = sprite;
        sprite->setTag(k);
        sprite->setPosition({w / 2 + ox, h / 2 + oy});
        const bool first = k == 1;
        addChild(std::move(side), first ? 2 : 0);
        sprite->setVisible(first);
        // A missing body has already been logged by the shape cache; the side then only shows.
        if (auto body = engine.shapes().createBody(colours::sideBodyName(k))) {
            engine::PhysicsBody* attached = sprite->setPhysicsBody(std::move(body));
            segmentBodies[k - 1] = attached;
            attached->setTag(k);
            attached->setGravityEnable(false);
            attached->setDynamic(false);
            attached->setContactTestBitmask(1);
        }
    }

    // The green ball at the heptagon's centre, at rest.
    auto ballSprite = engine::Sprite::create(colours::ballTexture(colours::kFirstBallTag));
    ball = ballSprite.get();
    ball->setTag(colours::kFirstBallTag);
    ball->setPosition({w / 2 + ox, h / 2 + oy});
    ball->setScale(kBallScale);
    addChild(std::move(ballSprite), 1);
    ballBody = ball->setPhysicsBody(engine::PhysicsBody::box(kBallSize));
    ballBody->setTag(kBallBodyTag);
    ballBody->setGravityEnable(true);
    ballBody->setContactTestBitmask(1);
    ballBody->setMass(kBallMass);
    ballBody->setRotationEnable(false);
    ballBody->setVelocityLimit(kBallSpeedLimit);

    wrongSideHit = false;
    contactLocked = false;
    Universal::GAME_OVER = false;
    pointToggle = 0;

    // The score of the current mode.
    char text[16] = "";
    if (Universal::GAME_STATE == 0) shownScore_ = Universal::SCORE;
    if (Universal::GAME_STATE == 1) shownScore_ = Universal::SCORETWO;
    if (Universal::GAME_STATE == 0 || Universal::GAME_STATE == 1)
        std::snprintf(text, sizeof text, "%d", shownScore_);
    auto label = engine::Label::createWithTTF(text, kScoreFont, kScoreFontSize);
    label->setColor(kScoreColour);
    label->setOpacity(kScoreOpacity);
    label->setAnchor({0.5f, 1.0f});
    label->setPosition({w / 2, h - kScoreTopMargin});
    scoreLabel = addChild(std::move(label), kScoreZ);

    scheduleUpdate([this](float dt) { update(dt); });
    return true;
}

// --- taps ---

void GameScene::turn(float seconds, float degrees, bool release) {
    for (int k = 0; k < colours::kSides; ++k) {
        std::vector<std::unique_ptr<engine::Action>> steps;
        steps.push_back(engine::rotateBy(seconds, degrees));
        if (release && k == colours::kSides - 1) {
            steps.push_back(engine::callFunc([this] { touchRelease(nullptr); }));
        }
        segments[k]->runAction(engine::sequence(std::move(steps)));
    }
}

bool GameScene::onTouchBegan(const engine::Touch& touch) {
    if (Universal::GAME_STATE == 0 && !Universal::GAME_OVER) {
        turn(kMode0Seconds, -kSideDegrees, false);
    }
    if (Universal::GAME_STATE == 1) {
        engine::Log& log = engine::Engine::current().log();
        const float middle = visibleSize.width / 2;
        // The log line comes before the lock is consulted: a refused tap still writes it.
        if (touch.location.x > middle) {
            log.write("touch right");
            if (!Universal::TOUCH_LOCK) {
                Universal::TOUCH_LOCK = true;
                turn(kRightSeconds, kSideDegrees, true);
            }
        }
        if (touch.location.x < middle) {
            log.write("touch left");
            if (!Universal::TOUCH_LOCK) {
                Universal::TOUCH_LOCK = true;
                turn(kLeftSeconds, -kSideDegrees, true);
            }
        }
    }
    return true;
}

void GameScene::onTouchEnded(const engine::Touch&) {}

void GameScene::touchRelease(engine::Node*) {
    Universal::TOUCH_LOCK = false;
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
    const int r = engine::Engine::current().random().uniformInt(0, 5);
    const int next = nextBallTag(ball->tag(), r);
    ball->setTexture(colours::ballTexture(next));
    void (GameScene::*const timers[colours::kSides])(float) = {
        &GameScene::setTag8,  &GameScene::setTag9,  &GameScene::setTag10, &GameScene::setTag11,
        &GameScene::setTag12, &GameScene::setTag13, &GameScene::setTag14};
    const auto timer = timers[next - colours::kFirstBallTag];
    scheduleOnce(kTimerNames[next - colours::kFirstBallTag], kColourDelaySeconds,
                 [this, timer](float dt) { (this->*timer)(dt); });
    ballBody->applyImpulse(kHitImpulse);
    point();
}

// --- scoring ---

void GameScene::point() {
    if (Universal::GAME_STATE == 0) {
        Universal::SCORE += 1;
        if (pointToggle == 0) {
            play("point1.mp3");
            pointToggle = 1;
        } else {
            play("point2.mp3");
            pointToggle = 0;
        }
    }
    if (Universal::GAME_STATE == 1) {
        Universal::SCORETWO += 1;
        if (pointToggle == 0) {
            play("point1mode1.mp3");
            pointToggle = 1;
        } else {
            play("point2mode1.mp3");
            pointToggle = 0;
        }
    }
}

// --- the frame ---

void GameScene::update(float) {
    if (Universal::GAME_STATE == 0) showScore(Universal::SCORE);
    if (Universal::GAME_STATE == 1) showScore(Universal::SCORETWO);

    ball->setPositionX(visibleSize.width / 2);

    if (!Universal::GAME_OVER && wrongSideHit) lose();
}

void GameScene::showScore(int score) {
    if (score == shownScore_) return;
    shownScore_ = score;
    char text[16];
    std::snprintf(text, sizeof text, "%d", score);
    scoreLabel->setString(text);
}

void GameScene::lose() {
    engine::Engine& engine = engine::Engine::current();
    engine::Store& store = engine.store();
    // The best scores reach the disk before the results scene reads them back.
    if (Universal::SCORE > Universal::HIGH_SCORE) {
        Universal::HIGH_SCORE = Universal::SCORE;
        store.setInt(kKeyHighScore, Universal::HIGH_SCORE);
        store.flush();
    }
    if (Universal::SCORETWO > Universal::HIGH_SCORETWO) {
        Universal::HIGH_SCORETWO = Universal::SCORETWO;
        store.setInt(kKeyHighScoreTwo, Universal::HIGH_SCORETWO);
        store.flush();
    }
    Universal::BALL_TAG = ball->tag();
    engine.director().pushScene(GameOver::createScene());
    play("loss.mp3");
    Universal::GAME_OVER = true;
}

// --- colour timers ---

void GameScene::setBallTag(int tag) {
    ball->setTag(tag);
    contactLocked = false;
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
