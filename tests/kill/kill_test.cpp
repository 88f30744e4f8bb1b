// Kills the real game with SIGKILL at random moments while it plays and flushes its store, and
// checks the store file after every kill: it parses as an object of integers, it keeps every key
// it ever had, the games played and the best scores never go back, and no temporary file
// survives the next start. One file is continued by every run of the chain, as a player's is.
//
// The built-in player plays headless (in either mode) while a script taps now and then at
// random; those taps make it lose every few seconds of game time, so each run flushes often
// (the loss sequence, the results screen). The kill comes at a random moment in the first
// tenths of a second: before the store is read, during a flush or between two.
//
// TILT_KILLS=10000 runs that many kills instead of 300; TILT_KILL_SEED=N replays the choices of
// one chain (not the timing). The test fails when no kill came during a flush.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/scenario.h"

namespace {

using Values = std::map<std::string, long long>;

int envNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && text[0] != '\0' ? std::atoi(text) : fallback;
}

// Starts the binary with `args`; standard output and error go to `logPath`. -1 on failure.
pid_t start(const std::vector<std::string>& args, const std::string& logPath) {
    return scenario::startProcess(args, logPath);
}

// Waits for `pid`; its wait status.
int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// A script of taps at random frames and sides, a few seconds of game time apart.
std::string disturbingScript(std::mt19937& rng) {
    std::uniform_int_distribution<int> gap(120, 420);
    std::uniform_int_distribution<int> side(0, 1);
    std::string text;
    for (int frame = 60; frame < 400000; frame += gap(rng)) {
        text += std::to_string(frame) + (side(rng) ? " tap 120 900\n" : " tap 630 900\n");
    }
    return text;
}

// The folder's entries other than the store file, sorted.
std::vector<std::string> othersIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name != "store.json" && name.rfind("script-", 0) != 0 && name != "log.txt") {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// What one check found wrong, empty when nothing; `values` is updated to the file's values.
std::string checkStore(const std::string& path, bool mustExist, Values& values) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return mustExist ? "the store file has gone" : "";
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (!doc.is_object()) return "the store file is not a JSON object: " + text;
    Values now;
    for (const auto& [key, value] : doc.items()) {
        if (!value.is_number_integer()) return "\"" + key + "\" is not an integer: " + text;
        now[key] = value.get<long long>();
    }
    for (const auto& [key, before] : values) {
        auto it = now.find(key);
        if (it == now.end()) return "the key \"" + key + "\" has gone: " + text;
        if (it->second < before) {
            return "\"" + key + "\" went back from " + std::to_string(before) + ": " + text;
        }
    }
    values = now;
    return "";
}

TEST(Kill, TheStoreSurvivesEveryKillAndNothingIsLeftBehind) {
    const int kills = std::max(1, envNumber("TILT_KILLS", 300));
    const unsigned seed = static_cast<unsigned>(envNumber(
        "TILT_KILL_SEED",
        static_cast<int>(std::chrono::system_clock::now().time_since_epoch().count() & 0xfffffff)));
    std::printf("%d kills, TILT_KILL_SEED=%u\n", kills, seed);
    SCOPED_TRACE("TILT_KILL_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);

    scenario::TempFolder dir;
    const std::string store = dir.file("store.json");
    const std::string log = dir.file("log.txt");
    constexpr int kScripts = 8;
    for (int i = 0; i < kScripts; ++i) {
        std::ofstream(dir.file("script-" + std::to_string(i))) << disturbingScript(rng);
    }

    std::uniform_int_distribution<int> delayUs(0, 120000);
    std::uniform_int_distribution<int> pick(0, kScripts - 1);
    std::uniform_int_distribution<int> coin(0, 1);
    Values values;
    std::vector<std::string> left;  // what the last kill left
    int midFlush = 0;  // kills that left their own temporary file: they came during a flush
    int changed = 0;   // kills after which the file held new values
    for (int k = 0; k < kills; ++k) {
        const std::string runSeed = std::to_string(rng());
        const pid_t pid =
            start({TILT_BINARY, "--headless", "--autoplay-mode", coin(rng) ? "0" : "1", "--frames",
                   "400000", "--store", store, "--seed", runSeed, "--assets", TILT_ASSETS_DIR,
                   "--script", dir.file("script-" + std::to_string(pick(rng)))},
                  log);
        ASSERT_GT(pid, 0) << "cannot start " << TILT_BINARY;
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        ::kill(pid, SIGKILL);
        const int status = reap(pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "kill " << k << ": the game ended by itself (status " << status << "):\n"
            << scenario::readFile(log);

        const Values before = values;
        const std::string fault = checkStore(store, !values.empty(), values);
        ASSERT_EQ(fault, "") << "after kill " << k;
        if (values != before) ++changed;
        // A start that gets as far as writing has first removed what killed writers left, so
        // at most one temporary file is there: this run's, or the one before it when this run
        // was killed before it read the store.
        const std::vector<std::string> others = othersIn(dir.path());
        const std::string own = "store.json.tmp-" + std::to_string(pid);
        if (others == std::vector<std::string>{own}) ++midFlush;
        ASSERT_TRUE(others.empty() || others == std::vector<std::string>{own} || others == left)
            << "after kill " << k << " (pid " << pid << "): " << testing::PrintToString(others);
        left = others;
    }

    // A run that ends normally cleans up and keeps the values.
    const pid_t last = start(
        {TILT_BINARY, "--headless", "--frames", "1", "--store", store, "--assets", TILT_ASSETS_DIR},
        log);
    ASSERT_GT(last, 0);
    const int status = reap(last);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scenario::readFile(log);
    EXPECT_EQ(checkStore(store, true, values), "");
    EXPECT_EQ(othersIn(dir.path()), std::vector<std::string>{});
    std::printf("%d kills: %d during a flush, %d after new values; last store %s\n", kills,
                midFlush, changed, scenario::readFile(store).c_str());
    // Without a kill that lands mid-flush, the test has not tried what it is for. A fifth to a
    // third of the kills land there; one is asked for, so a loaded machine cannot fail it.
    EXPECT_GE(midFlush, 1) << "none of the " << kills
                           << " kills came during a flush; run more of them (TILT_KILLS=3000)";
}

// --record killed at random moments, some of them while it writes its file at the end: the
// file is always the earlier recording, byte for byte, or the whole new one (it ends with its
// "#replay frames" line and plays) - never empty, never cut.
TEST(Kill, ARecordingKilledLeavesTheEarlierFileOrAWholeReplay) {
    scenario::TempFolder dir;
    const std::string file = dir.file("run.replay");
    const std::string log = dir.file("log.txt");
    const std::string earlier = "#replay rules 0\n# an earlier recording, kept whole\n";
    std::mt19937 rng(static_cast<unsigned>(envNumber("TILT_KILL_SEED", 7)));
    std::uniform_int_distribution<int> wait(0, 60);
    const int kills = envNumber("TILT_RECORD_KILLS", 60);
    int kept = 0;
    int replaced = 0;
    for (int k = 0; k < kills; ++k) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << earlier;
        const pid_t pid =
            start({TILT_BINARY, "--headless", "--autoplay", "--frames", "400", "--seed",
                   std::to_string(k), "--record", file, "--assets", TILT_ASSETS_DIR},
                  log);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(wait(rng)));
        ::kill(pid, SIGKILL);
        reap(pid);
        const std::string text = scenario::readFile(file);
        if (text == earlier) {
            ++kept;
            continue;
        }
        ++replaced;
        const std::string end = "#replay frames 400\n";
        ASSERT_GE(text.size(), end.size()) << "after kill " << k << ": " << text.size() << " bytes";
        EXPECT_EQ(text.compare(text.size() - end.size(), end.size(), end), 0)
            << "after kill " << k << ": a recording cut short";
    }
    // Some runs finished before their kill and some were killed first; a loaded machine may
    // shift the share, never the rule, so only the rule is asserted.
    std::printf("%d kills: the earlier file kept %d times, replaced whole %d times\n", kills, kept,
                replaced);
    // The last whole recording plays.
    const pid_t done = start({TILT_BINARY, "--headless", "--autoplay", "--frames", "400", "--seed",
                              "3", "--record", file, "--assets", TILT_ASSETS_DIR},
                             log);
    ASSERT_GT(done, 0);
    const int status = reap(done);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << scenario::readFile(log);
    const pid_t replay =
        start({TILT_BINARY, "--headless", "--replay", file, "--assets", TILT_ASSETS_DIR}, log);
    ASSERT_GT(replay, 0);
    const int replayed = reap(replay);
    EXPECT_TRUE(WIFEXITED(replayed) && WEXITSTATUS(replayed) == 0) << scenario::readFile(log);
}

}  // namespace
