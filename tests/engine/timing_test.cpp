// Frame counting: one-shot timers, interval actions, sequences, overriding rotate-bys and
// repeat-forever cycles, all in whole frames. Timers count from the frame after the one they are
// scheduled in; actions count from the frame they are started in when a tap starts them (input
// dispatch), from the next frame when anything else does.
#include <gtest/gtest.h>

#include "engine/actions/actions.h"
#include "engine/scene_graph/node.h"
#include "tests/engine/engine_fixture.h"

using engine::Node;

TEST(FramesFor, RoundsUpToWholeFramesWithoutDecimalDrift) {
    const struct {
        float seconds;
        int frames;
    } cases[] = {{0.25f, 15},       {0.085f, 6}, {0.08f, 5}, {0.5f, 30}, {0.4f, 24},
                 {1.0f / 60.0f, 1}, {0.0f, 0},   {-1.0f, 0}, {0.9f, 54}, {2.0f, 120}};
    for (const auto& c : cases) EXPECT_EQ(engine::framesFor(c.seconds), c.frames) << c.seconds;
}

namespace {

// Where in a frame something is started.
enum class From { Input, Action, Update, Timer };
const char* fromName(From f) {
    switch (f) {
        case From::Input:
            return "input";
        case From::Action:
            return "an action's call-back";
        case From::Update:
            return "an update";
        case From::Timer:
            return "a timer";
    }
    return "?";
}
const From kEveryPhase[] = {From::Input, From::Action, From::Update, From::Timer};

}  // namespace

class TimingTest : public EngineTest {
protected:
    TimingTest() {
        scene_ = run("TimingScene");
        node_ = scene_->addChild(Node::create(*engine_));
        starter_ = scene_->addChild(Node::create(*engine_));
        starter_->scheduleUpdate([this](float) {
            if (!inUpdate_) return;
            auto fn = std::move(inUpdate_);
            inUpdate_ = nullptr;
            fn();
        });
    }
    // Runs `fn` in the next frame in which the phase `from` runs it; returns that frame.
    int startFrom(From from, std::function<void()> fn) {
        int frame = -1;
        auto recorded = [this, &frame, fn = std::move(fn)] {
            frame = engine_->frame();
            fn();
        };
        switch (from) {
            case From::Input:
                inNextFrame(recorded);
                break;
            case From::Action:
                inNextFrame([this, recorded] { starter_->runAction(engine::callFunc(recorded)); });
                break;
            case From::Update:
                inUpdate_ = recorded;
                tick();
                break;
            case From::Timer:
                inNextFrame([this, recorded] {
                    starter_->scheduleOnce("start", 0.0f, [recorded](float) { recorded(); });
                });
                tick();
                break;
        }
        EXPECT_GE(frame, 0) << fromName(from);
        return frame;
    }
    engine::Scene* scene_;
    Node* node_;
    Node* starter_;
    std::function<void()> inUpdate_;
};

TEST_F(TimingTest, OneShotTimerFiresInTheFrameItsDelayIsReached) {
    const struct {
        float delay;
        int frames;  // after the frame it was scheduled in
    } cases[] = {{0.25f, 15}, {0.085f, 6}, {0.08f, 5},       {0.5f, 30},
                 {0.4f, 24},  {0.0f, 1},   {1.0f / 60.0f, 1}};
    tick(3);
    for (const auto& c : cases) {
        int fired = -1;
        float elapsed = 0.0f;
        const int start = inNextFrame([&] {
            node_->scheduleOnce("t", c.delay, [&](float dt) {
                fired = engine_->frame();
                elapsed = dt;
            });
        });
        tick(40);
        EXPECT_EQ(fired, start + c.frames) << "delay " << c.delay;
        EXPECT_FLOAT_EQ(elapsed, static_cast<float>(c.frames) / 60.0f) << "delay " << c.delay;
        EXPECT_FALSE(node_->isScheduled("t"));
    }
}

TEST_F(TimingTest, SchedulingAPendingNameAgainReplacesIt) {
    std::vector<std::string> fired;
    const int start = inNextFrame(
        [&] { node_->scheduleOnce("setTag8", 0.25f, [&](float) { fired.push_back("first"); }); });
    tick(5);
    int second = -1;
    const int again = inNextFrame([&] {
        node_->scheduleOnce("setTag8", 0.25f, [&](float) {
            fired.push_back("second");
            second = engine_->frame();
        });
        node_->scheduleOnce("other", 0.1f, [&](float) { fired.push_back("other"); });
    });
    ASSERT_GT(again, start);
    tick(30);
    EXPECT_EQ(fired, (std::vector<std::string>{"other", "second"}));
    EXPECT_EQ(second, again + 15);
}

TEST_F(TimingTest, TimerMayScheduleItsOwnNameAgainFromItsCallBack) {
    std::vector<int> frames;
    std::function<void(float)> again = [&](float) {
        frames.push_back(engine_->frame());
        if (frames.size() < 3) node_->scheduleOnce("loop", 0.1f, again);
    };
    const int start = inNextFrame([&] { node_->scheduleOnce("loop", 0.1f, again); });
    tick(30);
    EXPECT_EQ(frames, (std::vector<int>{start + 6, start + 12, start + 18}));
}

TEST_F(TimingTest, WorkSetUpAtStartUpRunsFromTheFirstFrame) {
    // Before the first tick (start-up) counts as the frame before frame 0.
    int firstUpdate = -1;
    int timer = -1;
    node_->scheduleUpdate([&](float dt) {
        EXPECT_FLOAT_EQ(dt, 1.0f / 60.0f);
        if (firstUpdate < 0) firstUpdate = engine_->frame();
    });
    node_->scheduleOnce("t", 0.25f, [&](float) { timer = engine_->frame(); });
    tick(20);
    EXPECT_EQ(firstUpdate, 0);
    EXPECT_EQ(timer, 14);
}

TEST_F(TimingTest, IntervalActionCompletesInTheFrameItsTimeIsReached) {
    // Started by a tap, an action's first step is in the tap's frame; started anywhere else, in
    // the next frame. A call-back after it runs in the frame it completes.
    const float durations[] = {0.25f, 0.085f, 0.08f, 0.5f, 0.4f, 0.0f};
    for (From from : kEveryPhase) {
        for (float d : durations) {
            node_->setPosition({0.0f, 0.0f});
            int done = -1;
            float xAtDone = 0.0f;
            const int start = startFrom(from, [&] {
                node_->runAction(
                    engine::sequenceOf(engine::moveTo(d, {90.0f, 30.0f}), engine::callFunc([&] {
                                           done = engine_->frame();
                                           xAtDone = node_->position().x;
                                       })));
            });
            tick(40);
            const int firstStep = from == From::Input ? start : start + 1;
            EXPECT_EQ(done, firstStep + std::max(1, engine::framesFor(d)) - 1)
                << "duration " << d << " from " << fromName(from);
            EXPECT_EQ(xAtDone, 90.0f) << "duration " << d;
            EXPECT_EQ(node_->position().y, 30.0f);
            EXPECT_EQ(node_->runningActions(), 0);
        }
    }
}

TEST_F(TimingTest, ATapThatComesOnceATurnsTimeHasRunOutFindsItOver) {
    // A tap k frames after a turn of D seconds comes k / 60 s later. From k = framesFor(D) on
    // (k / 60 >= D) the turn is over: at its end angle, its call-back run, no action left. One
    // frame earlier (k / 60 < D) it still runs, one step short.
    const float durations[] = {0.085f, 0.08f, 0.25f, 0.5f, 1.0f / 60.0f};
    for (float d : durations) {
        const int n = engine::framesFor(d);
        for (int k : {n - 1, n}) {
            if (k < 1) continue;
            node_->setRotation(0.0f);
            bool released = false;
            inNextFrame([&] {
                node_->runAction(engine::sequenceOf(engine::rotateBy(d, 60.0f),
                                                    engine::callFunc([&] { released = true; })));
            });
            tick(k - 1);
            float angle = 0.0f;
            bool releasedAtTap = false;
            int running = 0;
            inNextFrame([&] {
                angle = node_->rotation();
                releasedAtTap = released;
                running = node_->runningActions();
            });
            const bool over = k >= n;
            SCOPED_TRACE("duration " + std::to_string(d) + ", tap " + std::to_string(k) +
                         " frames on");
            EXPECT_EQ(releasedAtTap, over);
            EXPECT_EQ(running, over ? 0 : 1);
            if (over) {
                EXPECT_EQ(angle, 60.0f);
            } else {
                EXPECT_NEAR(angle, 60.0f * static_cast<float>(k) / (d * 60.0f), 1e-3f);
            }
            tick(n + 1);
        }
    }
}

TEST_F(TimingTest, IntervalActionAdvancesLinearlyByWholeFrames) {
    // 0.085 s is 5.1 frames: after k frames t = k / 5.1, and the 6th frame lands on the end.
    std::vector<float> seen;
    node_->scheduleUpdate([&](float) { seen.push_back(node_->rotation()); });
    inNextFrame([&] { node_->runAction(engine::rotateBy(0.085f, 51.0f)); });
    tick(6);
    // Updates run after actions, and a tap's action steps in the tap's own frame: seen[k] is the
    // angle after k + 1 steps.
    ASSERT_GE(seen.size(), 7u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(seen[static_cast<std::size_t>(k)], 10.0f * static_cast<float>(k + 1), 1e-3f)
            << k;
    }
    EXPECT_EQ(seen[5], 51.0f);
    EXPECT_EQ(seen[6], 51.0f);
}

TEST_F(TimingTest, NewerRotateByOverridesAnOlderOneStillRunning) {
    // Two taps a few frames apart: the heptagon ends one side beyond where the second tap found
    // it, not two sides beyond the start.
    for (int gap : {1, 2, 3}) {
        node_->setRotation(0.0f);
        inNextFrame([&] { node_->runAction(engine::rotateBy(0.25f, 60.0f)); });
        tick(gap - 1);
        float atSecond = 0.0f;
        inNextFrame([&] {
            atSecond = node_->rotation();
            node_->runAction(engine::rotateBy(0.25f, 60.0f));
        });
        EXPECT_NEAR(atSecond, 4.0f * static_cast<float>(gap), 1e-3f);
        tick(30);
        EXPECT_NEAR(node_->rotation(), atSecond + 60.0f, 1e-3f) << "gap " << gap;
        EXPECT_EQ(node_->runningActions(), 0);
    }
}

TEST_F(TimingTest, RepeatForeverCyclesInWholeFrames) {
    std::vector<int> ends;
    std::vector<float> peaks;
    const int start = inNextFrame([&] {
        node_->runAction(engine::repeatForever(
            engine::sequenceOf(engine::scaleTo(0.4f, 2.0f),
                               engine::callFunc([&] { peaks.push_back(node_->scaleX()); }),
                               engine::scaleTo(0.4f, 1.0f),
                               engine::callFunc([&] { ends.push_back(engine_->frame()); }))));
    });
    tick(48 * 4);
    // The first round steps from the tap's frame on: it ends 47 frames later.
    EXPECT_EQ(ends, (std::vector<int>{start + 47, start + 95, start + 143, start + 191}));
    EXPECT_EQ(peaks, (std::vector<float>{2.0f, 2.0f, 2.0f, 2.0f}));
    EXPECT_FLOAT_EQ(node_->scaleX(), 1.0f + 1.0f / 24.0f);
    EXPECT_EQ(node_->runningActions(), 1);
}

TEST_F(TimingTest, ActionsOnANodeOutsideAScenePauseUntilItJoinsOne) {
    for (From from : {From::Input, From::Update}) {
        SCOPED_TRACE(fromName(from));
        auto loose = Node::create(*engine_);
        Node* raw = loose.get();
        raw->runAction(engine::moveTo(0.1f, {60.0f, 0.0f}));
        tick(10);
        EXPECT_EQ(raw->position().x, 0.0f);
        raw->setPosition({30.0f, 0.0f});
        startFrom(from, [&] { scene_->addChild(std::move(loose)); });
        // Started on joining, from where the node then was: 30 -> 60 over 6 frames, counted as
        // if it had been run at the moment it joined.
        const int steps = from == From::Input ? 3 : 2;
        tick(2);
        EXPECT_NEAR(raw->position().x, 30.0f + 30.0f * static_cast<float>(steps) / 6.0f, 1e-3f);
        tick(6 - steps);
        EXPECT_EQ(raw->position().x, 60.0f);
        EXPECT_EQ(raw->runningActions(), 0);
    }
}
