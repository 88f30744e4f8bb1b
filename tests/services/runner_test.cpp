// The runner's step over a platform that says how many frames are due (as a window after a
// stall, or a browser between call-backs, does): how many frames each step runs, the order in
// which the input sources are asked, when the run is over, and the final outputs.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "runner/run.h"
#include "tests/services/temp_dir.h"
#include "tests/support/fake_platform.h"

namespace {

// Answers each wait with the next number of due frames (1 when none is left), counting waits.
class PacedPlatform : public testing_support::FakePlatform {
public:
    std::deque<int> due;
    int waits = 0;
    int waitForFrames() override {
        ++waits;
        if (due.empty()) return 1;
        const int n = due.front();
        due.pop_front();
        return n;
    }
};

// Records the frames it is asked for under its name; can end the application in one frame.
class Recorder : public engine::InputSource {
public:
    Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
    int endInFrame = -1;
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>&) override {
        log_.push_back(name_ + std::to_string(frame));
        if (frame == endInFrame) engine.director().end();
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
};

// An engine (no application) on a paced platform.
struct PacedEngine {
    PacedEngine() {
        auto owned = std::make_unique<PacedPlatform>();
        platform = owned.get();
        engine = std::make_unique<engine::Engine>(std::move(owned), engine::EngineDef{});
        engine->log().setQuiet(true);
    }
    PacedPlatform* platform = nullptr;
    std::unique_ptr<engine::Engine> engine;
};

TEST(Runner, EachStepRunsTheDueFramesUpToTheLimit) {
    struct Case {
        std::deque<int> due;
        int limit;
        std::vector<bool> goesOn;  // what each step answers
        std::vector<int> framesAfter;
    };
    const Case cases[] = {
        {{1, 1, 1}, 3, {true, true, false}, {1, 2, 3}},
        {{0, 2, 0, 2}, 4, {true, true, true, false}, {0, 2, 2, 4}},
        {{3, 3}, 5, {true, false}, {3, 5}},  // the second step runs only the 2 left
        {{}, 0, {false}, {0}},               // nothing to run: not even a wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("limit " + std::to_string(c.limit));
        PacedEngine fresh;
        fresh.platform->due = c.due;
        runner::RunPlan plan;
        plan.frames = c.limit;
        runner::Runner run(*fresh.engine, plan);
        for (std::size_t i = 0; i < c.goesOn.size(); ++i) {
            EXPECT_EQ(run.step(), c.goesOn[i]) << "step " << i;
            EXPECT_EQ(run.frame(), c.framesAfter[i]) << "step " << i;
            EXPECT_EQ(fresh.engine->frame(), run.frame()) << "one tick per frame";
        }
        const int waits = fresh.platform->waits;
        EXPECT_FALSE(run.step());
        EXPECT_EQ(fresh.platform->waits, waits) << "a step after the end waits for nothing";
        EXPECT_EQ(run.finish(), 0);
    }
}

TEST(Runner, SourcesAreAskedInPlanOrderEveryFrameUntilTheAppEnds) {
    PacedEngine paced;
    std::vector<std::string> asked;
    Recorder script("s", asked), player("p", asked);
    player.endInFrame = 1;
    paced.platform->due = {4};
    runner::RunPlan plan;  // no frame limit
    plan.sources = {&script, &player};
    runner::Runner run(*paced.engine, plan);
    EXPECT_FALSE(run.step());
    EXPECT_EQ(asked, (std::vector<std::string>{"s0", "p0", "s1", "p1"}));
    EXPECT_EQ(run.frame(), 2) << "the frame in which the app ended counts, later ones never run";
    EXPECT_TRUE(run.over());
}

TEST(Runner, FinishWritesTheFinalDumpOnceAndReportsAFailedOne) {
    PacedEngine paced;
    TempDir dir;
    runner::RunPlan plan;
    plan.frames = 2;
    plan.dumpFile = dir.file("end.json");
    runner::Runner run(*paced.engine, plan);
    while (run.step()) {
    }
    EXPECT_EQ(run.finish(), 0);
    EXPECT_NE(readFile(plan.dumpFile).find("\"frame\": 2"), std::string::npos);
    std::filesystem::remove(plan.dumpFile);
    EXPECT_EQ(run.finish(), 0);
    EXPECT_FALSE(std::filesystem::exists(plan.dumpFile)) << "finish writes only once";
    EXPECT_FALSE(run.step());

    runner::RunPlan bad;
    bad.frames = 1;
    bad.dumpFile = dir.file("no-such-folder/end.json");
    runner::Runner failing(*paced.engine, bad);
    while (failing.step()) {
    }
    EXPECT_EQ(failing.finish(), 1);
    EXPECT_EQ(failing.finish(), 1) << "the exit code stays";
}

}  // namespace
