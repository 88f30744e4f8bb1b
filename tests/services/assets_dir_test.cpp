// The asset folder found from the executable's folder: the build tree's assets/ first, then the
// installed data folder beside bin/, whatever the prefix.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/posix/paths.h"
#include "tests/services/temp_dir.h"

namespace {

TEST(AssetsDir, BuildTreeFirstThenTheInstalledDataFolder) {
    struct Case {
        bool nextToBinary;  // <exe dir>/assets exists
        bool installed;     // <prefix>/share/tiltorbit exists
        const char* want;   // relative to the prefix; "" for none
    };
    const Case cases[] = {
        {true, true, "bin/assets"},
        {false, true, "share/tiltorbit"},
        {true, false, "bin/assets"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("want ") + c.want);
        TempDir prefix;
        std::filesystem::create_directories(prefix.file("bin"));
        if (c.nextToBinary) std::filesystem::create_directories(prefix.file("bin/assets"));
        if (c.installed) std::filesystem::create_directories(prefix.file("share/tiltorbit"));
        const std::string want = *c.want ? prefix.file(c.want) : "";
        EXPECT_EQ(platform::assetsDirFor(prefix.file("bin")), want);
    }
}

TEST(AssetsDir, CandidatesAreNormalisedAndNoneWithoutAFolder) {
    EXPECT_EQ(platform::assetsDirCandidates("/opt/games/bin"),
              (std::vector<std::string>{"/opt/games/bin/assets", "/opt/games/share/tiltorbit"}));
    EXPECT_TRUE(platform::assetsDirCandidates("").empty());
    EXPECT_EQ(platform::assetsDirFor(""), "");
}

}  // namespace
