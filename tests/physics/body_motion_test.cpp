// How bodies move: the speed cap inside the step, gravity on and off, rotation off, mass and
// moment bookkeeping, dynamic bodies jumping with their nodes, and moving walls that push.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/physics/physics_impl.h"
#include "tests/physics/physics_env.h"

using engine::Node;
using engine::PhysicsBody;
using engine::Size;
using engine::Vec2;
using physics_test::World;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

float speed(Vec2 v) {
    return std::hypot(v.x, v.y);
}

TEST(VelocityLimit, AKickOnARestingBallLeavesAtTheCap) {
    World w;
    Node* floor = w.addWall({1000.0f, 800.0f}, {0.0f, -400.0f});
    Node* ball = w.add(PhysicsBody::box({60.0f, 60.0f}), {0.0f, 30.0f});
    PhysicsBody* body = ball->physicsBody();
    body->setMass(0.9f);
    body->setRotationEnable(false);
    body->setVelocityLimit(850.0f);
    w.steps(30);  // settle on the floor
    ASSERT_NEAR(ball->position().y, 30.0f, 1.0f);

    body->applyImpulse({0.0f, 9000.0f});
    EXPECT_NEAR(body->velocity().y, 10000.0f, 1.0f) << "an impulse changes velocity at once";
    const float y = ball->position().y;
    w.steps(1);
    EXPECT_NEAR(speed(body->velocity()), 850.0f, 1.0f);
    EXPECT_LE(ball->position().y - y, 850.0f / 60.0f + 0.5f)
        << "the cap also holds while the position advances";
    EXPECT_EQ(speed(floor->physicsBody()->velocity()), 0.0f) << "a wall that stays has no speed";
}

TEST(VelocityLimit, FallingSpeedIsCappedOnlyWhenALimitIsSet) {
    struct Case {
        float limit;
        float expected;  // speed after one second of free fall at 1500 units/s²
    };
    for (const Case& c : {Case{kInf, 1500.0f}, Case{300.0f, 300.0f}, Case{0.0f, 0.0f}}) {
        SCOPED_TRACE(c.limit);
        World w;
        Node* n = w.add(PhysicsBody::circle(10.0f), {0.0f, 1000.0f});
        n->physicsBody()->setVelocityLimit(c.limit);
        float fastest = 0.0f;
        for (int i = 0; i < 60; ++i) {
            w.steps(1);
            fastest = std::max(fastest, speed(n->physicsBody()->velocity()));
        }
        EXPECT_NEAR(speed(n->physicsBody()->velocity()), c.expected, 1.0f);
        EXPECT_LE(fastest, c.expected + 1.0f);
    }
}

TEST(Gravity, ActsOnlyOnBodiesThatWantIt) {
    World w;
    Node* falling = w.add(PhysicsBody::circle(10.0f), {0.0f, 500.0f});
    Node* floating = w.add(PhysicsBody::circle(10.0f), {100.0f, 500.0f});
    Node* drifting = w.add(PhysicsBody::circle(10.0f), {200.0f, 500.0f});
    floating->physicsBody()->setGravityEnable(false);
    drifting->physicsBody()->setGravityEnable(false);
    drifting->physicsBody()->setVelocity({30.0f, 0.0f});
    w.steps(60);
    EXPECT_LT(falling->position().y, 500.0f - 700.0f);
    EXPECT_EQ(floating->position().y, 500.0f);
    EXPECT_EQ(floating->position().x, 100.0f);
    EXPECT_NEAR(drifting->position().x, 230.0f, 0.01f) << "no gravity, no damping";
    EXPECT_EQ(drifting->position().y, 500.0f);
}

TEST(Rotation, OffKeepsTheAngleUnderAnOffCentreHit) {
    for (bool rotation : {true, false}) {
        SCOPED_TRACE(rotation ? "rotation on" : "rotation off");
        World w;
        w.addWall({10.0f, 10.0f}, {25.0f, 0.0f});  // a post under the box's right edge
        Node* box = w.add(PhysicsBody::box({60.0f, 60.0f}), {0.0f, 40.0f});
        box->physicsBody()->setRotationEnable(rotation);
        w.steps(40);
        if (rotation) {
            EXPECT_GT(std::fabs(box->rotation()), 5.0f) << "the box tips over the post";
        } else {
            EXPECT_EQ(box->rotation(), 0.0f);
        }
    }
}

TEST(Mass, DefaultsFromAreaAndOverridesInAnyOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> calls;
        float mass;
        bool turns;
    };
    const Case cases[] = {
        {"default: area times density", {}, 3600.0f * 0.1f, true},
        {"mass, then rotation off", {"mass", "norotation"}, 0.9f, false},
        {"rotation off, then mass", {"norotation", "mass"}, 0.9f, false},
        {"kept across static and back", {"mass", "norotation", "static", "dynamic"}, 0.9f, false},
        {"rotation back on", {"norotation", "mass", "rotation"}, 0.9f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Node* n = w.add(PhysicsBody::box({60.0f, 60.0f}), {0.0f, 0.0f});
        PhysicsBody* b = n->physicsBody();
        for (const std::string& call : c.calls) {
            if (call == "mass") b->setMass(0.9f);
            if (call == "norotation") b->setRotationEnable(false);
            if (call == "rotation") b->setRotationEnable(true);
            if (call == "static") b->setDynamic(false);
            if (call == "dynamic") b->setDynamic(true);
        }
        EXPECT_FLOAT_EQ(b->mass(), c.mass);
        cpBody* cb = b->impl()->body;
        EXPECT_NEAR(cpBodyGetMass(cb), c.mass, c.mass * 1e-6);
        const double moment = cpBodyGetMoment(cb);
        if (c.turns) {
            const double box = c.mass * (60.0 * 60.0 + 60.0 * 60.0) / 12.0;
            EXPECT_NEAR(moment, box, box * 1e-6);
        } else {
            EXPECT_TRUE(std::isinf(moment));
        }
    }
}

TEST(DynamicBody, JumpsWithItsNodeAndKeepsItsVelocity) {
    World w({0.0f, 0.0f});
    Node* n = w.add(PhysicsBody::circle(10.0f), {0.0f, 0.0f});
    n->physicsBody()->setVelocity({60.0f, 0.0f});
    w.steps(1);
    n->setPosition({500.0f, 200.0f});
    w.steps(1);
    EXPECT_NEAR(n->position().x, 501.0f, 1e-3);
    EXPECT_NEAR(n->position().y, 200.0f, 1e-3);
    EXPECT_NEAR(n->physicsBody()->velocity().x, 60.0f, 1e-3);
}

TEST(DynamicBody, WritesItsWorldPoseIntoAMovedParent) {
    World w({0.0f, 0.0f});
    auto layer = Node::create(w.engine);
    layer->setPosition({100.0f, 50.0f});
    Node* parent = w.scene->addChild(std::move(layer));
    auto child = Node::create(w.engine);
    child->setPosition({10.0f, 10.0f});
    Node* ball = parent->addChild(std::move(child));
    ball->setPhysicsBody(PhysicsBody::circle(5.0f));
    ball->physicsBody()->setVelocity({60.0f, 0.0f});
    w.steps(1);
    EXPECT_NEAR(ball->position().x, 11.0f, 1e-3) << "positions stay in the parent's space";
    EXPECT_NEAR(ball->worldPosition().x, 111.0f, 1e-3);
}

// A 60 x 60 box resting on a long, thin plank that its node moves every frame.
TEST(MovingWall, PushesTheBoxOnItInsteadOfTunnelling) {
    struct Case {
        const char* name;
        float degreesPerFrame;  // clockwise; negative lifts the right end
        float risePerFrame;
        double firstFrameSink;  // the wall's movement per frame under the box's far corner
    };
    const Case cases[] = {
        {"turning like a heptagon side", -3.0f, 0.0f, 180.0 * std::sin(3.0 * M_PI / 180.0)},
        {"rising", 0.0f, 12.0f, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Node* plank = w.addWall({400.0f, 10.0f}, {0.0f, 0.0f});
        Node* box = w.add(PhysicsBody::box({60.0f, 60.0f}), {150.0f, 35.0f});
        box->physicsBody()->setRotationEnable(false);
        w.steps(10);  // settle
        const float startY = box->position().y;
        for (int i = 0; i < 10; ++i) {
            plank->setRotation(plank->rotation() + c.degreesPerFrame);
            plank->setPositionY(plank->position().y + c.risePerFrame);
            w.steps(1);
            // The box's centre, measured along the plank's normal, stays above its top face
            // by the box's extent in that direction (less a little contact slop).
            const double a = engine::chipmunkAngle(plank->worldRotation());
            const Vec2 d = box->worldPosition() - plank->worldPosition();
            const double up = -d.x * std::sin(a) + d.y * std::cos(a);
            const double extent = 30.0 * (std::fabs(std::sin(a)) + std::fabs(std::cos(a)));
            const double sunk = 5.0 + extent - up;
            // The wall moves before contacts are solved, so the box sinks by one frame's
            // movement at first; from then on it is carried and comes back out. A wall that
            // teleported would sink in deeper every frame and go through.
            ASSERT_LT(sunk, c.firstFrameSink + 0.5) << "frame " << i;
            if (i >= 5) {
                ASSERT_LT(sunk, 1.0) << "frame " << i;
            }
        }
        EXPECT_GT(box->position().y, startY + 50.0f) << "the box was carried up";

        // No drift: the wall sits exactly at its node's pose after each step.
        cpBody* cb = plank->physicsBody()->impl()->body;
        const Vec2 p = plank->worldPosition();
        EXPECT_EQ(cpBodyGetPosition(cb).x, static_cast<double>(p.x));
        EXPECT_EQ(cpBodyGetPosition(cb).y, static_cast<double>(p.y));
        EXPECT_DOUBLE_EQ(cpBodyGetAngle(cb), engine::chipmunkAngle(plank->worldRotation()));
    }
}

TEST(MovingWall, AWholeTurnOfItsNodeIsNoMotion) {
    World w;
    Node* plank = w.addWall({400.0f, 10.0f}, {0.0f, 0.0f});
    Node* box = w.add(PhysicsBody::box({60.0f, 60.0f}), {150.0f, 35.0f});
    w.steps(10);  // settle
    const Vec2 before = box->position();
    plank->setRotation(plank->rotation() - 360.0f);
    w.steps(1);
    EXPECT_LT(speed(box->physicsBody()->velocity()), 5.0f);
    EXPECT_NEAR(box->position().x, before.x, 0.5f);
    EXPECT_NEAR(box->position().y, before.y, 0.5f);
}

// A wall whose node has not moved is left alone by the step; every change that places the node
// differently, on the node or any ancestor, and any velocity game code gives the wall, must
// still reach the body in the next step.
TEST(MovingWall, AfterRestingFollowsEveryChangeThatPlacesItsNode) {
    enum Which { kWall, kParent, kGrandparent };
    struct Case {
        const char* name;
        Which which;  // the node that changes
        std::function<void(Node&)> change;
    };
    const Case cases[] = {
        {"the wall's position", kWall,
         [](Node& n) {
             n.setPosition(Vec2{12.0f, -3.0f});
         }},
        {"the wall's rotation", kWall, [](Node& n) { n.setRotation(-7.0f); }},
        {"the parent's position", kParent,
         [](Node& n) {
             n.setPosition(Vec2{210.0f, 95.0f});
         }},
        {"the parent's rotation", kParent, [](Node& n) { n.setRotation(41.0f); }},
        {"the parent's scale", kParent, [](Node& n) { n.setScale(1.5f); }},
        {"the parent's x scale", kParent, [](Node& n) { n.setScaleX(0.5f); }},
        {"the parent's y scale", kParent, [](Node& n) { n.setScaleY(2.0f); }},
        {"the parent's anchor", kParent,
         [](Node& n) {
             n.setAnchor(Vec2{0.0f, 1.0f});
         }},
        {"the parent's content size", kParent,
         [](Node& n) {
             n.setContentSize(Size{300, 20});
         }},
        {"the grandparent's position", kGrandparent,
         [](Node& n) {
             n.setPosition(Vec2{-40.0f, 60.0f});
         }},
        {"the grandparent's anchor", kGrandparent,
         [](Node& n) {
             n.setAnchor(Vec2{1.0f, 1.0f});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w({0.0f, 0.0f});
        auto g = Node::create(w.engine);
        g->setContentSize({80.0f, 40.0f});
        Node* grandparent = w.scene->addChild(std::move(g));
        auto p = Node::create(w.engine);
        p->setPosition({200.0f, 100.0f});
        p->setRotation(30.0f);
        p->setContentSize({100.0f, 50.0f});
        p->setAnchor({0.5f, 0.5f});
        Node* parent = grandparent->addChild(std::move(p));
        auto n = Node::create(w.engine);
        n->setPosition({10.0f, 5.0f});
        Node* wall = parent->addChild(std::move(n));
        wall->setPhysicsBody(PhysicsBody::box({40.0f, 10.0f}));
        wall->physicsBody()->setDynamic(false);
        w.steps(3);  // at rest

        Node* const nodes[] = {wall, parent, grandparent};
        c.change(*nodes[c.which]);
        w.steps(1);
        cpBody* cb = wall->physicsBody()->impl()->body;
        const Vec2 at = wall->worldPosition();
        EXPECT_EQ(cpBodyGetPosition(cb).x, static_cast<double>(at.x));
        EXPECT_EQ(cpBodyGetPosition(cb).y, static_cast<double>(at.y));
        EXPECT_EQ(cpBodyGetAngle(cb), engine::chipmunkAngle(wall->worldRotation()));
        w.steps(2);  // at rest again
        EXPECT_EQ(speed(wall->physicsBody()->velocity()), 0.0f);
        EXPECT_EQ(cpBodyGetAngularVelocity(cb), 0.0);

        // A velocity given to a resting wall is taken back in the next step (the node is still).
        wall->physicsBody()->setVelocity({90.0f, 0.0f});
        w.steps(1);
        EXPECT_EQ(speed(wall->physicsBody()->velocity()), 0.0f);
        EXPECT_EQ(cpBodyGetPosition(cb).x, static_cast<double>(at.x));
    }
}

}  // namespace

// A call that breaks a body's rules stops the program with one line naming the call and the rule.
TEST(BodyMisuseDeathTest, ABrokenRuleStopsWithOneLineNamingTheCall) {
    struct Case {
        const char* what;
        void (*call)();
        const char* message;
    };
    const Case cases[] = {
        {"a mass of 0",
         [] {
             PhysicsBody::box({10.0f, 10.0f})->setMass(0.0f);
         },
         "^tiltorbit: PhysicsBody::setMass: the mass must be positive and finite\n"},
        {"a negative speed cap",
         [] {
             PhysicsBody::box({10.0f, 10.0f})->setVelocityLimit(-1.0f);
         },
         "^tiltorbit: PhysicsBody::setVelocityLimit: the limit must be 0 or more"},
        {"two vertices",
         [] {
             PhysicsBody::box({10.0f, 10.0f})->addPolygon({{0.0f, 0.0f}, {1.0f, 0.0f}});
         },
         "^tiltorbit: PhysicsBody::addPolygon: a polygon needs at least 3 vertices\n"},
        {"vertices on one line",
         [] {
             PhysicsBody::box({10.0f, 10.0f})
                 ->addPolygon({{0.0f, 0.0f}, {1.0f, 0.0f}, {2.0f, 0.0f}});
         },
         "^tiltorbit: PhysicsBody::addPolygon: the polygon has no area"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(c.call(), c.message);
    }
}
