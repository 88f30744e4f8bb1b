#include "runner/options.h"

#include <gtest/gtest.h>

#include <functional>

using runner::Options;
using runner::parseOptions;

namespace {

struct ValidCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(Options, NoFlagsLeaveEveryDefault) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({}, o, error));
    EXPECT_FALSE(o.headless || o.autoplay || o.help);
    EXPECT_FALSE(o.frames || o.store || o.seed || o.size);
    EXPECT_TRUE(o.script.empty() && o.trace.empty() && o.dump.empty() && o.host.empty());
}

TEST(Options, AcceptsEveryFlag) {
    const std::vector<ValidCase> cases = {
        {{"--headless", "--frames", "120"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 120);
         }},
        {{"--frames=0"}, [](const Options& o) { EXPECT_EQ(o.frames, 0); }},
        {{"--frames", "5", "--frames", "7"}, [](const Options& o) { EXPECT_EQ(o.frames, 7); }},
        {{"--script", "s.txt", "--trace", "-", "--dump", "d.json", "--screenshot", "p.png",
          "--host", "h.txt", "--assets", "/a", "--store", "st.json"},
         [](const Options& o) {
             EXPECT_EQ(o.script, "s.txt");
             EXPECT_EQ(o.trace, "-");
             EXPECT_EQ(o.dump, "d.json");
             EXPECT_EQ(o.screenshot, "p.png");
             EXPECT_EQ(o.host, "h.txt");
             EXPECT_EQ(o.assets, "/a");
             EXPECT_EQ(o.store, "st.json");
         }},
        {{"--autoplay"},
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.autoplayMode, 0);
         }},
        {{"--autoplay-mode", "1"},  // implies --autoplay
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.autoplayMode, 1);
         }},
        {{"--seed", "0"}, [](const Options& o) { EXPECT_EQ(o.seed, 0u); }},
        {{"--seed", "4294967295"}, [](const Options& o) { EXPECT_EQ(o.seed, 4294967295u); }},
        {{"--size", "1080x1920"},
         [](const Options& o) {
             ASSERT_TRUE(o.size);
             EXPECT_EQ(o.size->width, 1080);
             EXPECT_EQ(o.size->height, 1920);
         }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
    };
    for (const ValidCase& c : cases) {
        Options o;
        std::string error;
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_TRUE(parseOptions(c.args, o, error)) << error;
        c.check(o);
    }
}

TEST(Options, RefusesWhatItDoesNotUnderstandNamingTheProblem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fast"}, "unknown flag \"--fast\""},
        {{"play"}, "unexpected argument \"play\""},
        {{"-h"}, "unexpected argument \"-h\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames="}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a non-negative whole number"},
        {{"--frames", "ten"}, "--frames: \"ten\" is not a non-negative whole number"},
        {{"--frames", "1.5"}, "--frames: \"1.5\" is not a non-negative whole number"},
        {{"--frames", "99999999999"}, "--frames: \"99999999999\""},
        {{"--autoplay-mode", "2"}, "--autoplay-mode: \"2\" is not a mode (0 or 1)"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed: \"4294967296\""},
        {{"--seed", "0x10"}, "--seed: \"0x10\""},
        {{"--size", "750"}, "--size: \"750\" is not WIDTHxHEIGHT"},
        {{"--size", "0x1334"}, "--size: \"0x1334\""},
        {{"--size", "750x-1"}, "--size: \"750x-1\""},
        {{"--size", "x1334"}, "--size: \"x1334\""},
        {{"--size", "750x1334x2"}, "--size: \"750x1334x2\""},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script"}, "--script needs a value"},
        {{"--trace", "--dump", "d.json"}, "--trace needs a value (found the flag --dump)"},
    };
    for (const auto& [args, message] : cases) {
        Options o;
        std::string error;
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_FALSE(parseOptions(args, o, error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(Options, UsageNamesEveryFlag) {
    const std::string text = runner::usage();
    for (const char* flag : {"--headless", "--frames", "--script", "--autoplay", "--autoplay-mode",
                             "--trace", "--dump", "--screenshot", "--store", "--seed", "--size",
                             "--host", "--assets", "--help"}) {
        EXPECT_NE(text.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
