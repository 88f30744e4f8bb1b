// A push covers the running scene at once: none of its actions, updates, timers, touch
// listeners or physics run afterwards, not even the entries later in the phase in which the
// push happened, while a fixed-priority key listener keeps hearing keys.
#include <gtest/gtest.h>

#include <map>

#include "engine/actions/actions.h"
#include "engine/director.h"
#include "engine/physics/physics_body.h"
#include "engine/scene_graph/node.h"
#include "engine/scene_graph/sprite.h"
#include "tests/engine/engine_fixture.h"

using engine::Node;

namespace {

enum class Phase { Input, Actions, Updates, Timers };
const char* phaseName(Phase p) {
    switch (p) {
        case Phase::Input:
            return "input";
        case Phase::Actions:
            return "actions";
        case Phase::Updates:
            return "updates";
        case Phase::Timers:
            return "timers";
    }
    return "?";
}

}  // namespace

class PauseTest : public EngineTest {
protected:
    // The covered scene: `pusher_` pushes the next scene from the chosen phase; `watched_`
    // has one entry of each kind, registered after the pusher's, and records the last frame
    // each one ran in.
    void build(Phase pushFrom, int pushFrame) {
        covered_ = run("Covered");
        // In front, so it is asked for touches first; its entries are the first registered.
        pusher_ = covered_->addChild(Node::create(*engine_), 1);
        watched_ = covered_->addChild(Node::create(*engine_));
        auto pushNow = [this, pushFrame] {
            if (engine_->frame() == pushFrame && !pushed_) {
                pushed_ = true;
                push("Top");
            }
        };
        switch (pushFrom) {
            case Phase::Input: {
                engine::TouchListener l;
                l.began = [pushNow](const engine::Touch&) {
                    pushNow();
                    return false;
                };
                pusher_->addTouchListener(l);
                break;
            }
            case Phase::Actions:
                pusher_->runAction(engine::repeatForever(engine::callFunc(pushNow)));
                break;
            case Phase::Updates:
                pusher_->scheduleUpdate([pushNow](float) { pushNow(); });
                break;
            case Phase::Timers:
                pusher_->scheduleOnce("push", static_cast<float>(pushFrame + 1) / 60.0f,
                                      [pushNow](float) { pushNow(); });
                break;
        }
        engine::TouchListener touch;
        touch.began = [this](const engine::Touch&) {
            last_[Phase::Input] = engine_->frame();
            return false;
        };
        watched_->addTouchListener(touch);
        watched_->runAction(engine::repeatForever(
            engine::callFunc([this] { last_[Phase::Actions] = engine_->frame(); })));
        watched_->scheduleUpdate([this](float) { last_[Phase::Updates] = engine_->frame(); });
        rearm();
        engine::KeyListener key;
        key.released = [this](int k) {
            if (k == 7) keys_.push_back(engine_->frame());
        };
        engine_->addKeyListener(key);
    }
    void rearm() {
        watched_->scheduleOnce("tick", 1.0f / 60.0f, [this](float) {
            last_[Phase::Timers] = engine_->frame();
            rearm();
        });
    }
    // One frame with a touch going down (and up) and a key released.
    void frameWithInput() {
        platform_->touchDown({10.0f, 10.0f});
        platform_->touchUp({10.0f, 10.0f});
        platform_->key(7);
        tick();
    }

    engine::Scene* covered_ = nullptr;
    Node* pusher_ = nullptr;
    Node* watched_ = nullptr;
    bool pushed_ = false;
    std::map<Phase, int> last_;
    std::vector<int> keys_;
};

TEST_F(PauseTest, PushStopsTheCoveredSceneAtOnceWhateverPhaseItComesFrom) {
    const Phase phases[] = {Phase::Input, Phase::Actions, Phase::Updates, Phase::Timers};
    for (Phase from : phases) {
        SCOPED_TRACE(phaseName(from));
        // A fresh engine per case.
        engine_.reset();
        auto platform = std::make_unique<testing_support::FakePlatform>();
        platform_ = platform.get();
        engine_ = std::make_unique<engine::Engine>(std::move(platform), engine::EngineDef{});
        pushed_ = false;
        last_.clear();
        keys_.clear();

        const int pushFrame = 5;
        build(from, pushFrame);
        for (int f = 0; f < 12; ++f) frameWithInput();
        ASSERT_TRUE(pushed_);
        ASSERT_EQ(engine_->director().runningScene()->name(), "Top");
        for (Phase p : phases) {
            // Phases before the one that pushed still ran in the push frame; that phase's
            // later entries and every later phase did not.
            const int expected =
                static_cast<int>(p) < static_cast<int>(from) ? pushFrame : pushFrame - 1;
            EXPECT_EQ(last_[p], expected) << phaseName(p);
        }
        // The key listener belongs to no scene: it hears every frame's key.
        EXPECT_EQ(keys_.size(), 12u);
        EXPECT_EQ(keys_.back(), 11);
    }
}

TEST_F(PauseTest, TouchClaimedBeforeThePushGetsNoEndInTheCoveredScene) {
    covered_ = run("Covered");
    Node* n = covered_->addChild(Node::create(*engine_));
    int ended = 0;
    engine::TouchListener l;
    l.began = [](const engine::Touch&) { return true; };
    l.ended = [&](const engine::Touch&) { ++ended; };
    n->addTouchListener(l);
    tick();
    platform_->touchDown({5.0f, 5.0f});
    tick();
    inNextFrame([&] { push("Top"); });
    platform_->touchUp({5.0f, 5.0f});
    tick();
    EXPECT_EQ(ended, 0);
    // The trace still shows both halves of the touch.
    ASSERT_EQ(events("touch").size(), 2u);
    EXPECT_EQ(events("touch")[1].json["phase"], "ended");
}

TEST_F(PauseTest, DynamicBodyInACoveredSceneDoesNotMove) {
    covered_ = run("Covered", true);
    Node* ball = covered_->addChild(engine::Sprite::create(*engine_, "ball.png"));
    ball->setPosition({375.0f, 900.0f});
    ball->setPhysicsBody(engine::PhysicsBody::circle(30.0f));
    tick(10);
    const float fallen = ball->position().y;
    EXPECT_LT(fallen, 900.0f);
    push("Top");
    tick(30);
    EXPECT_EQ(ball->position().y, fallen);
    // A covered scene with bodies is released cleanly (bodies leave their world first).
    auto middle = engine::Scene::create(*engine_, {"Middle", true});
    middle->addChild(engine::Sprite::create(*engine_, "ball.png"))
        ->setPhysicsBody(engine::PhysicsBody::circle(30.0f));
    engine_->director().pushScene(std::move(middle));
    tick(5);
    push("Next");
    tick();
    EXPECT_EQ(engine_->director().liveScenes(), 2);
    EXPECT_EQ(ball->position().y, fallen);
}
