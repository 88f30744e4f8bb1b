// Two games on one store file, as a double click on the menu entry starts them: the real binary
// twice, headless, their steps ordered by FIFOs (a dump to a FIFO waits for its reader), so that
// both have read the file before either writes it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "tests/support/scenario.h"

namespace {

// Reads the FIFO at `path` until the writer `pid` has written it whole and closed it. False when
// `pid` ends first or a minute goes by (the bound a loaded machine meets many times over).
bool readWhole(const std::string& path, pid_t pid) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    bool seen = false;
    char buffer[4096];
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (std::chrono::steady_clock::now() < until) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            seen = true;
            continue;
        }
        if (n == 0 && seen) break;  // written and closed
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) break;  // it ended without writing
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
    return seen;
}

TEST(SharedStore, TwoGamesOnOneFileKeepEachOthersRecords) {
    scenario::TempFolder dir;
    const std::string store = dir.file("store.json");
    const std::string first = dir.file("first.fifo");
    const std::string second = dir.file("second.fifo");
    ASSERT_EQ(::mkfifo(first.c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(second.c_str(), 0600), 0);
    std::ofstream(store) << R"({"GAMESPLAYED":3,"HIGHSCORE":1})"
                         << "\n";
    // Game A starts a game, then waits twice in its first frames; it loses at frame 130.
    std::ofstream(dir.file("a.txt"))
        << "30 tap 375 667\n31 dump " << first << "\n32 dump " << second << "\n";
    const pid_t a = scenario::startProcess(
        {TILT_BINARY, "--headless", "--assets", TILT_ASSETS_DIR, "--seed", "1", "--frames", "300",
         "--store", store, "--script", dir.file("a.txt")},
        dir.file("a.log"));
    ASSERT_GT(a, 0);
    // A has read the store once its first dump comes; then it waits on the second.
    ASSERT_TRUE(readWhole(first, a)) << scenario::readFile(dir.file("a.log"));

    // Game B turns the sound off and loses a game of its own, all while A waits.
    scenario::RunDef b;
    b.script = "3 mute\n30 tap 375 667\n";
    b.frames = 300;
    b.extraArgs = {"--store", store};
    const scenario::Result bRun = scenario::run(b);
    ASSERT_EQ(bRun.exitCode, 0) << bRun.stderrText;
    EXPECT_EQ(nlohmann::json::parse(scenario::readFile(store)),
              (nlohmann::json{{"GAMESPLAYED", 4}, {"HIGHSCORE", 1}, {"MUTED", 1}}));

    // A goes on, loses its game and writes: B's game and its choice stay.
    ASSERT_TRUE(readWhole(second, a)) << scenario::readFile(dir.file("a.log"));
    int status = 0;
    ASSERT_EQ(::waitpid(a, &status, 0), a);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << scenario::readFile(dir.file("a.log"));
    EXPECT_EQ(nlohmann::json::parse(scenario::readFile(store)),
              (nlohmann::json{{"GAMESPLAYED", 5}, {"HIGHSCORE", 1}, {"MUTED", 1}}));
}

}  // namespace
