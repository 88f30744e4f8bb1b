// Where the windowed game keeps its store without --store, run under Xvfb (skipped where
// xvfb-run or Xvfb is missing) with the environment a desktop session may give it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "tests/support/scenario.h"
#include "xvfb.h"

namespace {

// Runs the game for a few frames in a window, with `env` (arguments of env(1)) before it;
// standard error.
std::string runWindowed(const scenario::TempFolder& f, const std::string& env) {
    std::ostringstream cmd;
    // From inside the run's folder, where a relative path would land.
    cmd << "cd '" << f.path() << "' && " << xvfb::prefix("800x1000") << "env " << env << " '"
        << TILT_BINARY << "' --assets '" << TILT_ASSETS_DIR << "' --seed 1 --frames 5 2>'"
        << f.file("stderr.txt") << "'";
    const int status = std::system(cmd.str().c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd.str();
    return scenario::readFile(f.file("stderr.txt"));
}

TEST(WindowStore, LivesInTheUsersDataFolderOrInMemoryWithALineThatSaysSo) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    namespace fs = std::filesystem;
    scenario::TempFolder f;
    const std::string data = f.file("data");
    const std::string home = f.file("home");

    // The title flushes the store once at start, so the file is there after a short run.
    runWindowed(f, "-u HOME XDG_DATA_HOME='" + data + "'");
    EXPECT_TRUE(fs::is_regular_file(data + "/tiltorbit/store.json"));

    // A relative XDG_DATA_HOME is ignored.
    runWindowed(f, "XDG_DATA_HOME=relative HOME='" + home + "'");
    EXPECT_TRUE(fs::is_regular_file(home + "/.local/share/tiltorbit/store.json"));
    EXPECT_FALSE(fs::exists(f.file("relative")));

    const std::string log = runWindowed(f, "-u HOME -u XDG_DATA_HOME");
    EXPECT_NE(log.find("tiltorbit: store: neither XDG_DATA_HOME nor HOME is set to an absolute "
                       "path; best scores are kept for this run only"),
              std::string::npos)
        << log;
}

}  // namespace
