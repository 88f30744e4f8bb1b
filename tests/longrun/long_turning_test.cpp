// Turning one way for a long time: in mode 0 every tap turns the heptagon counter-clockwise, so
// its angle only ever grows. In single floats that once drifted off the side positions (13
// degrees after some 4800 turns, half a side after about 9600, so the ball landed on a joint),
// and whole turns dropped from the angle must not move the walls.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/actions/actions.h"
#include "engine/engine.h"
#include "engine/physics/physics_body.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"
#include "tests/support/fake_platform.h"

namespace {

constexpr float kSide = 360.0f / 7.0f;

class LongTurning : public ::testing::Test {
protected:
    void SetUp() override {
        engine_ = std::make_unique<engine::Engine>(
            std::make_unique<testing_support::FakePlatform>(), engine::EngineDef{});
        auto scene = engine::Scene::create(*engine_, {"Turning", true, {0.0f, -1500.0f}});
        scene_ = scene.get();
        engine_->director().runWithScene(std::move(scene));
    }
    void tick(int frames) {
        for (int i = 0; i < frames; ++i) engine_->tick();
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(LongTurning, TenThousandTurnsEndOnSidePositions) {
    auto* node = scene_->addChild(engine::Node::create(*engine_));
    for (int turn = 1; turn <= 10000; ++turn) {
        node->runAction(engine::rotateBy(0.085f, -kSide));
        tick(7);
        if (turn % 1000 != 0) continue;
        const float q = node->rotation() / kSide;
        ASSERT_NEAR((q - std::round(q)) * kSide, 0.0f, 0.1f) << "after " << turn << " turns";
        // The side at the bottom is still the one the number of turns says.
        const long bottom = ((-std::lround(q)) % 7 + 7) % 7;
        ASSERT_EQ(bottom, turn % 7) << "after " << turn << " turns";
    }
}

TEST_F(LongTurning, AWholeTurnOfAWallDoesNotMoveWhatRestsOnIt) {
    auto* wall = scene_->addChild(engine::Sprite::create(*engine_));
    wall->setPosition({375.0f, 400.0f});
    auto* wallBody = wall->setPhysicsBody(engine::PhysicsBody::box({400.0f, 40.0f}));
    wallBody->setDynamic(false);
    wallBody->setGravityEnable(false);
    auto* ball = scene_->addChild(engine::Sprite::create(*engine_));
    ball->setPosition({375.0f, 451.0f});
    auto* ballBody = ball->setPhysicsBody(engine::PhysicsBody::box({60.0f, 60.0f}));
    ballBody->setRotationEnable(false);
    tick(90);
    const engine::Vec2 rest = ball->position();
    ASSERT_NEAR(rest.y, 450.0f, 2.0f) << "the ball settles on the wall";

    for (float angle : {360.0f, -360.0f, 720.0f}) {
        wall->setRotation(angle);
        tick(10);
        EXPECT_NEAR(ball->position().x, rest.x, 2.0f) << "wall at " << angle;
        EXPECT_NEAR(ball->position().y, rest.y, 2.0f) << "wall at " << angle;
        const engine::Vec2 v = ballBody->velocity();
        EXPECT_LT(std::hypot(v.x, v.y), 20.0f) << "wall at " << angle;
    }
}

}  // namespace
