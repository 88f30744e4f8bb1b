// Where the desktop keeps the store when no --store is given, for each shape of the environment.
#include <gtest/gtest.h>

#include "platform/posix/paths.h"

namespace {

TEST(StorePath, FollowsXdgDataHomeThenHomeAndRefusesRelativeOrMissingValues) {
    struct Case {
        const char* xdg;  // null: unset
        const char* home;
        const char* expected;  // "": memory only
    };
    const Case cases[] = {
        {"/data", "/home/u", "/data/tiltorbit/store.json"},
        {nullptr, "/home/u", "/home/u/.local/share/tiltorbit/store.json"},
        {"", "/home/u", "/home/u/.local/share/tiltorbit/store.json"},
        // A relative XDG_DATA_HOME is invalid and ignored.
        {"data", "/home/u", "/home/u/.local/share/tiltorbit/store.json"},
        {"./data", nullptr, ""},
        {nullptr, nullptr, ""},
        {nullptr, "", ""},
        // Nor is a relative HOME used: the store would move with the working folder.
        {nullptr, "home/u", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        std::string why = "stale";
        EXPECT_EQ(platform::storePathFor(c.xdg, c.home, why), c.expected);
        if (c.expected[0] == '\0') {
            EXPECT_EQ(why, "neither XDG_DATA_HOME nor HOME is set to an absolute path");
        } else {
            EXPECT_EQ(why, "");
        }
    }
}

}  // namespace
