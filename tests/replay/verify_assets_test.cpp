// Verifications that share one VerifyAssets: the text-metrics table is read once, when it is
// made, and never again (a copy of the assets whose table is gone afterwards still verifies, on
// many threads at once, to the verdicts of a folder read for each call); a folder whose table
// cannot be read is refused when it is made, naming the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/verify.h"
#include "tests/replay/game_runs.h"
#include "tests/services/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Two lost games: a scripted one and the built-in player's.
const std::vector<replaytest::Played>& games() {
    static const std::vector<replaytest::Played> played = [] {
        replaytest::GameDef scripted;
        scripted.playerMode = -1;
        scripted.script = "30 tap 375 667\n80 tap 375 667\n95 tap 375 667\n";
        replaytest::GameDef player;
        player.playerUntil = 900;
        return std::vector<replaytest::Played>{replaytest::play(scripted),
                                               replaytest::play(player)};
    }();
    return played;
}

// A copy of the build's assets in `dir`.
std::string copyOfAssets(const TempDir& dir) {
    const std::string copy = dir.file("assets");
    fs::copy(TILT_ASSETS_DIR, copy, fs::copy_options::recursive);
    return copy;
}

TEST(VerifyAssets, TheTableIsReadOnceAndSharedByEveryThread) {
    TempDir dir;
    const std::string folder = copyOfAssets(dir);
    const replay::VerifyAssets assets(folder);
    EXPECT_EQ(assets.dir(), folder);
    // Once read, the folder's table is not needed again: every verification uses the one read.
    fs::remove(fs::path(folder) / "text-metrics.txt");

    std::vector<replay::Verdict> alone;
    for (const replaytest::Played& g : games()) {
        ASSERT_FALSE(g.lastLostGame.empty()) << "the game was never lost";
        alone.push_back(replay::verify(g.lastLostGame, {}, TILT_ASSETS_DIR));
        ASSERT_TRUE(alone.back().accepted) << alone.back().reason;
    }
    constexpr int kThreads = 6;
    constexpr int kRounds = 3;
    std::vector<std::vector<replay::Verdict>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                for (const replaytest::Played& g : games()) {
                    seen[t].push_back(replay::verify(g.lastLostGame, {}, assets));
                }
            }
        });
    }
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(seen[t].size(), kRounds * games().size());
        for (std::size_t i = 0; i < seen[t].size(); ++i) {
            const replay::Verdict& want = alone[i % games().size()];
            const replay::Verdict& got = seen[t][i];
            EXPECT_TRUE(got.accepted) << "thread " << t << ": " << got.reason;
            EXPECT_EQ(got.mode, want.mode);
            EXPECT_EQ(got.score, want.score);
            EXPECT_EQ(got.frames, want.frames);
        }
    }
}

TEST(VerifyAssets, AFolderWithoutAReadableTableIsRefusedNamingTheFile) {
    TempDir dir;
    struct Case {
        const char* what;
        const char* table;  // nullptr: no file
        std::string said;
    };
    const std::vector<Case> cases = {
        {"no table", nullptr, "cannot read "},
        {"a malformed table", "font Avenir.ttf twelve\n", "text-metrics.txt: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder =
            dir.file(std::string("assets-") + std::to_string(&c - &cases[0]));
        fs::create_directories(folder);
        if (c.table != nullptr) std::ofstream(folder + "/text-metrics.txt") << c.table;
        try {
            const replay::VerifyAssets assets(folder);
            ADD_FAILURE() << "made from a folder without a readable table";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.said), std::string::npos) << what;
            EXPECT_NE(what.find(folder + "/text-metrics.txt"), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
    }
}

}  // namespace
