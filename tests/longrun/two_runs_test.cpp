// Two runs in one thread share nothing: each made by the one start-up (app::startUp), headless,
// with its own seed and its own built-in player (mode 0 and mode 1, losing on purpose at small
// scores so that many games, mode switches and best scores happen), stepped alternately frame by
// frame, write exactly the trace and the final dump that each writes alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

#include "app/startup.h"
#include "engine/dump.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "player/autoplay.h"

namespace {

constexpr int kFrames = 3000;

// One headless run of the built-in player, its whole trace kept as the trace file has it.
class PlayerRun {
public:
    PlayerRun(std::uint32_t seed, int mode, int loseAtScore)
        : player_(playerDef(mode, loseAtScore)) {
        runner::Options options;
        options.headless = true;
        options.seed = seed;
        app::StartupDef startup;
        startup.backend = platform::createHeadlessPlatform({});
        startup.assetsDir = TILT_ASSETS_DIR;
        startup.frames = kFrames;
        startup.quietLog = true;
        startup.sources.push_back(&player_);
        startup.engineMade = [this](engine::Engine& engine, game::Game&) {
            engine.trace().addObserver(
                [this](const engine::TraceEvent& e) { trace_ += e.json.dump() + "\n"; });
        };
        run_ = app::startUp(options, std::move(startup)).run;
    }

    bool made() const { return run_ != nullptr; }
    // One frame; false once the run is over.
    bool step() { return run_->runner().step(); }
    const std::string& trace() const { return trace_; }
    nlohmann::json dump() { return engine::dumpEngine(run_->engine()); }

private:
    static player::AutoplayDef playerDef(int mode, int loseAtScore) {
        player::AutoplayDef def;
        def.mode = mode;
        def.loseAtScore = loseAtScore;
        def.report = [](const std::string&) {};
        return def;
    }

    std::string trace_;
    player::Autoplayer player_;
    std::unique_ptr<app::GameRun> run_;  // goes first: it asks the player
};

struct Seen {
    std::string trace;
    nlohmann::json dump;
};

Seen alone(std::uint32_t seed, int mode, int loseAtScore) {
    PlayerRun run(seed, mode, loseAtScore);
    EXPECT_TRUE(run.made());
    if (!run.made()) return {};
    while (run.step()) {
    }
    return Seen{run.trace(), run.dump()};
}

int lostGames(const std::string& trace) {
    int n = 0;
    for (std::size_t at = trace.find("\"kind\":\"lost\""); at != std::string::npos;
         at = trace.find("\"kind\":\"lost\"", at + 1)) {
        ++n;
    }
    return n;
}

TEST(TwoRuns, InterleavedFrameByFrameInOneThreadEachPlaysAsAlone) {
    const Seen a = alone(7, /*mode=*/0, /*loseAtScore=*/3);
    const Seen b = alone(8, /*mode=*/1, /*loseAtScore=*/2);
    // The two runs differ where shared state would show: modes, scores, games, flags.
    ASSERT_GE(lostGames(a.trace), 3);
    ASSERT_GE(lostGames(b.trace), 3);
    ASSERT_EQ(a.dump["universal"]["GAME_STATE"], 0);
    ASSERT_EQ(b.dump["universal"]["GAME_STATE"], 1);
    ASSERT_NE(a.dump["universal"], b.dump["universal"]);

    PlayerRun runA(7, 0, 3);
    PlayerRun runB(8, 1, 2);
    ASSERT_TRUE(runA.made() && runB.made());
    bool onA = true;
    bool onB = true;
    while (onA || onB) {
        if (onA) onA = runA.step();
        if (onB) onB = runB.step();
    }
    EXPECT_TRUE(runA.trace() == a.trace) << "the mode-0 run's trace changed beside another run";
    EXPECT_TRUE(runB.trace() == b.trace) << "the mode-1 run's trace changed beside another run";
    EXPECT_TRUE(runA.dump() == a.dump) << "alone: " << a.dump["universal"].dump()
                                       << "\nbeside: " << runA.dump()["universal"].dump();
    EXPECT_TRUE(runB.dump() == b.dump) << "alone: " << b.dump["universal"].dump()
                                       << "\nbeside: " << runB.dump()["universal"].dump();
}

}  // namespace
