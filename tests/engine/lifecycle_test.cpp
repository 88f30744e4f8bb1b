// The application's lifecycle through the engine: going to the background stops every phase and
// drops touches and keys, coming back resumes exactly where it stopped; ending skips the rest of
// the frame; covered scenes are released while the bottom one stays; a node keeps its engine.
#include <gtest/gtest.h>

#include "engine/actions/action_manager.h"
#include "engine/actions/actions.h"
#include "engine/actions/scheduler.h"
#include "engine/application.h"
#include "engine/scene_graph/node.h"
#include "tests/engine/engine_fixture.h"

using engine::InputEvent;
using engine::Node;

namespace {

// Stops and restarts the frame loop of the engine that calls it, as the game's application does.
class LoopApp : public engine::Application {
public:
    bool launched(engine::Engine& e) override {
        launchedBy = &e;
        return true;
    }
    void enteredBackground(engine::Engine& e) override {
        ++backgrounds;
        e.director().stopAnimation();
    }
    void enteringForeground(engine::Engine& e) override {
        ++foregrounds;
        e.director().startAnimation();
    }
    engine::Engine* launchedBy = nullptr;
    int backgrounds = 0;
    int foregrounds = 0;
};

InputEvent lifecycle(InputEvent::Type type) {
    InputEvent e;
    e.type = type;
    return e;
}

}  // namespace

class LifecycleTest : public EngineTest {};

TEST_F(LifecycleTest, BackgroundStopsEverythingAndForegroundResumesExactly) {
    // The same scene twice: one run goes to the background for 20 frames after frame 10.
    struct Record {
        std::vector<float> x;  // node x after each running frame
        int timerRunningFrames = -1;
        int touches = 0;
        int keys = 0;
    };
    auto play = [](bool away) {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        auto* fake = platform.get();
        engine::Engine e(std::move(platform), engine::EngineDef{});
        LoopApp app;
        e.launch(&app);
        Record r;
        auto scene = engine::Scene::create(e, {"S"});
        Node* n = scene->addChild(Node::create(e));
        int running = 0;
        n->runAction(engine::moveTo(1.0f, {600.0f, 0.0f}));
        n->scheduleUpdate([&](float) {
            ++running;
            r.x.push_back(n->position().x);
        });
        n->scheduleOnce("t", 0.5f, [&](float) { r.timerRunningFrames = running; });
        engine::TouchListener l;
        l.began = [&](const engine::Touch&) {
            ++r.touches;
            return false;
        };
        n->addTouchListener(l);
        e.addKeyListener({[&](int) { ++r.keys; }, 1});
        e.director().runWithScene(std::move(scene));
        for (int f = 0; f < 80; ++f) {
            if (away && f == 10) fake->push(lifecycle(InputEvent::Type::Background));
            if (away && f == 30) fake->push(lifecycle(InputEvent::Type::Foreground));
            if (away && f > 10 && f < 30) {
                fake->touchDown({1, 1});
                fake->key();
            }
            e.tick();
        }
        EXPECT_EQ(app.backgrounds, away ? 1 : 0);
        EXPECT_EQ(fake->pauses, away ? 1 : 0);
        EXPECT_EQ(fake->resumes, away ? 1 : 0);
        return r;
    };
    const Record home = play(false);
    const Record away = play(true);
    EXPECT_EQ(away.touches, 0);
    EXPECT_EQ(away.keys, 0);
    EXPECT_EQ(away.timerRunningFrames, home.timerRunningFrames);
    // Frames 10..29 ran no phase: 20 fewer running frames, the same values in the same order.
    ASSERT_EQ(away.x.size() + 20, home.x.size());
    for (std::size_t i = 0; i < away.x.size(); ++i) ASSERT_EQ(away.x[i], home.x[i]) << i;
}

TEST_F(LifecycleTest, BackgroundAndForegroundAreTracedAndReachTheApplication) {
    LoopApp app;
    ASSERT_TRUE(engine_->launch(&app));
    EXPECT_EQ(app.launchedBy, engine_.get());
    run("S");
    platform_->push(lifecycle(InputEvent::Type::Background));
    tick();
    EXPECT_FALSE(engine_->director().isAnimating());
    platform_->push(lifecycle(InputEvent::Type::Foreground));
    tick();
    EXPECT_TRUE(engine_->director().isAnimating());
    ASSERT_EQ(events("background").size(), 1u);
    ASSERT_EQ(events("foreground").size(), 1u);
    EXPECT_EQ(events("background")[0].frame, 0);
    EXPECT_EQ(events("foreground")[0].frame, 1);
    EXPECT_EQ(app.foregrounds, 1);
}

TEST_F(LifecycleTest, EndSkipsTheRestOfTheFrameAndStopsTheLoop) {
    engine::Scene* s = run("S");
    Node* n = s->addChild(Node::create(*engine_));
    int updates = 0;
    n->scheduleUpdate([&](float) { ++updates; });
    engine_->addKeyListener({[&](int) { engine_->director().end(); }, 5});
    tick(3);
    platform_->key();
    platform_->touchDown({1, 1});
    tick(3);
    EXPECT_TRUE(engine_->ended());
    EXPECT_EQ(updates, 3);
    EXPECT_EQ(engine_->frame(), 3);
    ASSERT_EQ(events("exit").size(), 1u);
    EXPECT_EQ(events("exit")[0].frame, 3);
    EXPECT_TRUE(events("touch").empty());
}

TEST_F(LifecycleTest, QuitEndsTheApplication) {
    run("S");
    platform_->push(lifecycle(InputEvent::Type::Quit));
    tick();
    EXPECT_TRUE(engine_->ended());
    EXPECT_EQ(events("exit").size(), 1u);
}

namespace {
// Counts the nodes of its kind alive.
struct Watch : Node {
    Watch(engine::Engine& e, int* alive) : Node(e), alive_(alive) { ++*alive_; }
    ~Watch() override { --*alive_; }
    int* alive_;
};
}  // namespace

TEST_F(LifecycleTest, CoveredScenesAreReleasedAndTheBottomStays) {
    int alive = 0;
    engine::Scene* bottom = run("IntroScene");
    Node* first = bottom->addChild(std::make_unique<Watch>(*engine_, &alive));
    int bottomUpdates = 0;
    first->scheduleUpdate([&](float) { ++bottomUpdates; });
    tick();
    for (int game = 0; game < 50; ++game) {
        engine::Scene* s = push(game % 2 ? "GameOver" : "GameScene");
        Node* w = s->addChild(std::make_unique<Watch>(*engine_, &alive));
        w->runAction(engine::repeatForever(engine::rotateBy(0.1f, 5.0f)));
        w->scheduleUpdate([](float) {});
        w->scheduleOnce("later", 5.0f, [](float) {});
        tick(3);
        ASSERT_EQ(engine_->director().liveScenes(), 2);
        ASSERT_EQ(alive, 2);
    }
    EXPECT_EQ(engine_->director().stackNames().size(), 51u);
    EXPECT_EQ(engine_->director().stackNames().front(), "IntroScene");
    EXPECT_EQ(engine_->director().stackNames().back(), "GameOver");
    EXPECT_EQ(bottomUpdates, 1);  // covered ever since the first push
    // Released scenes took their entries with them: only the top's and the bottom's remain.
    EXPECT_EQ(engine_->actions().pending(), 1);
    EXPECT_EQ(engine_->scheduler().pending(), 3);
}

TEST_F(LifecycleTest, SceneIsNeverReleasedWhileItsCallBackRuns) {
    int alive = 0;
    run("IntroScene");
    push("GameScene");
    tick();
    engine::Scene* middle = push("GameOver");
    Node* w = middle->addChild(std::make_unique<Watch>(*engine_, &alive));
    int aliveAfterPush = -1;
    w->scheduleUpdate([&](float) {
        push("GameScene");
        engine_->director().releaseCoveredScenes();
        aliveAfterPush = alive;
        w->setTag(5);  // still a live node
    });
    tick();
    EXPECT_EQ(aliveAfterPush, 1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(engine_->director().liveScenes(), 2);
}

// A node's entries live in the tables of the engine it was created with: another engine made
// after it, ticking or gone, neither runs them nor takes them away.
TEST(NodeEngine, ANodeKeepsItsEngineWhicheverEngineCameLaterOrWent) {
    engine::Engine outer(std::make_unique<testing_support::FakePlatform>(), {});
    auto scene = engine::Scene::create(outer, {"S"});
    Node* before = scene->addChild(Node::create(outer));
    Node* during = nullptr;
    int updates[3] = {0, 0, 0};
    before->scheduleUpdate([&](float) { ++updates[0]; });
    {
        engine::Engine inner(std::make_unique<testing_support::FakePlatform>(), {});
        during = scene->addChild(Node::create(outer));
        during->scheduleUpdate([&](float) { ++updates[1]; });
        EXPECT_TRUE(during->madeWith(outer));
        EXPECT_FALSE(during->madeWith(inner));
        inner.director().runWithScene(engine::Scene::create(inner, {"Inner"}));
        for (int i = 0; i < 3; ++i) inner.tick();
        EXPECT_EQ(inner.scheduler().pending(), 0);
    }
    Node* after = scene->addChild(Node::create(outer));
    after->scheduleUpdate([&](float) { ++updates[2]; });
    EXPECT_EQ(outer.scheduler().pending(), 3);
    outer.director().runWithScene(std::move(scene));
    outer.tick();
    outer.tick();
    EXPECT_EQ(updates[0], 2);
    EXPECT_EQ(updates[1], 2);
    EXPECT_EQ(updates[2], 2);
}

// A node or scene lives only in its own engine's trees: handing one to another engine is refused
// at once, with what to do, rather than leaving its actions and timers where nothing runs them.
TEST(NodeEngineDeathTest, ANodeOrSceneOfAnotherEngineIsRefused) {
    engine::Engine a(std::make_unique<testing_support::FakePlatform>(), {});
    engine::Engine b(std::make_unique<testing_support::FakePlatform>(), {});
    auto scene = engine::Scene::create(a, {"S"});
    EXPECT_DEATH(scene->addChild(Node::create(b)),
                 "the child was created with another engine; create it with its parent's engine");
    EXPECT_DEATH(b.director().runWithScene(std::move(scene)),
                 "the scene was created with another engine; create it with this director's "
                 "engine");
}
