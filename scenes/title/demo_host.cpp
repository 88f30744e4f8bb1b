/*
 * Sets up a floor, a shadow and a ball, and keeps the ball bouncing. A contact between ball and
 * floor closes demoContactLocked, picks the next colour, changes the texture, starts that colour's
 * timer and applies the impulse; the timer later brings the ball's tag in line with the texture
 * and opens the guard again. The three add steps must come before the first bounce or frame,
 * because bounce and demoStep use the stored pointers without a null check.
 */
#include "scenes/title/demo_host.h"

#include <utility>

#include "engine/engine.h"

namespace {

// demoContact tells the nodes apart by node tag; the body tags are not read in this class. The
// floor's tag is also a colour number, so an orange ball carries the same one.
constexpr int kFloorTag = 3;
constexpr int kFloorBodyTag = 3;
constexpr int kBallBodyTag = 2;
constexpr int kDemoColours = 7;
constexpr float kBallRadius = 25.0f;
constexpr float kBallScale = 1.2f;
constexpr float kBallMass = 0.9f;
constexpr float kBallSpeedLimit = 800.0f;
const engine::Size kFloorSize{1000.0f, 800.0f};

// Indexed by demonstration colour: the colour names in alphabetical order.
constexpr const char* kTextures[kDemoColours] = {
    "blue.png", "gray.png", "green.png", "orange.png", "purple.png", "red.png", "yellow.png"};

}  // namespace

const char* DemoHost::demoTexture(int colour) {
    if (colour < 0 || colour >= kDemoColours) return kTextures[0];
    return kTextures[colour];
}

int DemoHost::nextDemoColour(int c, int r) {
    // A draw of 0 to 5 gives 1 to 6, and a hit on the current colour becomes 0, so the colour
    // changes at each bounce: from 4, draw 3 gives 4 and so 0, while draw 1 gives 2.
    const int n = r + 1;
    return n == c ? 0 : n;
}

const ColourTimers<DemoHost>& DemoHost::colourTimers() {
    // Built once, on first use, and shared by all hosts. Names and methods stand in colour order,
    // so index n must lead to the timer for colour n.
    static const ColourTimers<DemoHost> timers{
        0,
        {"setTag0", "setTag1", "setTag2", "setTag3", "setTag4", "setTag5", "setTag6"},
        {&DemoHost::setTag0, &DemoHost::setTag1, &DemoHost::setTag2, &DemoHost::setTag3,
         &DemoHost::setTag4, &DemoHost::setTag5, &DemoHost::setTag6}};
    return timers;
}

void DemoHost::addDemoFloor() {
    engine::Director& director = engine().director();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    auto floor = engine::Sprite::create(engine());
    // Dividing by 7.5 yields a double, and braces refuse to narrow it to float without the cast.
    floor->setPosition({visible.width / 2, static_cast<float>(origin.y - visible.height / 7.5)});
    engine::PhysicsBody* body = floor->setPhysicsBody(engine::PhysicsBody::box(kFloorSize));
    body->setTag(kFloorBodyTag);
    body->setGravityEnable(false);
    body->setContactTestBitmask(1);
    body->setDynamic(false);
    engine::Sprite* added = addChild(std::move(floor), 0);
    added->setTag(kFloorTag);
}

void DemoHost::addDemoShadow() {
    engine::Director& director = engine().director();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    auto shadow = engine::Sprite::create(engine(), "shadow.png");
    shadow->setPosition({visible.width / 2 + origin.x, visible.height / 6 + origin.y});
    demoShadow = addChild(std::move(shadow), 0);
}

void DemoHost::addDemoBall() {
    engine::Director& director = engine().director();
    const engine::Size visible = director.visibleSize();
    const engine::Vec2 origin = director.visibleOrigin();

    auto ball = engine::Sprite::create(engine(), kTextures[0]);
    ball->setTag(0);
    ball->setPosition({visible.width / 2 + origin.x, visible.height / 3 + origin.y});
    ball->setScale(kBallScale);
    demoBall = addChild(std::move(ball), 1);

    demoBallBody = demoBall->setPhysicsBody(engine::PhysicsBody::circle(kBallRadius));
    demoBallBody->setTag(kBallBodyTag);
    demoBallBody->setMass(kBallMass);
    demoBallBody->setRotationEnable(false);
    demoBallBody->setVelocityLimit(kBallSpeedLimit);
    demoBallBody->setContactTestBitmask(1);
    demoBallBody->setGravityEnable(true);

    demoContactLocked = false;
}

void DemoHost::addDemoContactListener() {
    engine::ContactListener listener;
    listener.begin = [this](engine::PhysicsContact& contact) { return demoContact(contact); };
    addContactListener(std::move(listener));
}

bool DemoHost::demoContact(engine::PhysicsContact& contact) {
    engine::Node* a = contact.nodeA();
    engine::Node* b = contact.nodeB();
    // A body without a node cannot be the ball or the floor; it must not close the guard for good.
    if (a == nullptr || b == nullptr) return true;
    // While a bounce waits for its timer, the ball's tag still holds the old colour; another
    // contact would add a second impulse and draw from a stale colour.
    if (demoContactLocked) return true;
    // Every contact that finds the guard open closes it, before the nodes are looked at.
    demoContactLocked = true;
    for (int c = 0; c < kDemoColours; ++c) {
        if (a->tag() == c && b->tag() == kFloorTag) {
            bounce(c);
            // With an orange ball both tests hold for c = 3; the break keeps that to one bounce.
            break;
        }
        if (b->tag() == c && a->tag() == kFloorTag) {
            bounce(c);
            break;
        }
    }
    return true;
}

void DemoHost::bounce(int colour) {
    const int r = engine().random().uniformInt(0, 5);
    const int n = nextDemoColour(colour, r);
    demoBall->setTexture(kTextures[n]);
    colourTimers().schedule(*this, n);
    demoBallBody->applyImpulse(settings_.impulse);
}

void DemoHost::setDemoTag(int colour) {
    colourTimers().fire(*this, *demoBall, colour, demoContactLocked);
}

void DemoHost::setTag0(float) {
    setDemoTag(0);
}
void DemoHost::setTag1(float) {
    setDemoTag(1);
}
void DemoHost::setTag2(float) {
    setDemoTag(2);
}
void DemoHost::setTag3(float) {
    setDemoTag(3);
}
void DemoHost::setTag4(float) {
    setDemoTag(4);
}
void DemoHost::setTag5(float) {
    setDemoTag(5);
}
void DemoHost::setTag6(float) {
    setDemoTag(6);
}

void DemoHost::demoStep(float) {
    // A ball 50 units above the shadow gives d = 0.2, s = 0.78 and a scale of 0.624; each further
    // 25 units take off 0.08.
    const float d = (demoBall->position().y - demoShadow->position().y) / 250.0f;
    const float s = static_cast<float>(0.98 - static_cast<double>(d));
    demoShadow->setScale(static_cast<float>(static_cast<double>(s) * 0.8));
}
