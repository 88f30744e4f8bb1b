// Golden values: results pinned across builds, so that a change which alters every game (a new
// mapping of the random source, a different frame order) cannot pass unnoticed. The determinism
// tests elsewhere compare two runs of the same build; these compare against numbers written down.
//
// A pinned value may change only when a change means to change the game's behaviour; the commit
// says so and why. To re-pin, run the test with TILT_PRINT_GOLDEN=1 and paste the printed values:
//   TILT_PRINT_GOLDEN=1 ./build/tests/services/tilt_binary_tests --gtest_filter='Golden.*'
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/random.h"
#include "tests/support/scenario.h"

namespace {

bool printGolden() {
    const char* v = std::getenv("TILT_PRINT_GOLDEN");
    return v != nullptr && *v != '\0' && std::string(v) != "0";
}

// FNV-1a, 64 bits: small, and the same on every machine.
std::uint64_t fnv1a64(const std::string& bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(std::uint64_t v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
    return buf;
}

// A range end as it is written in the table below.
std::string bound(int v) {
    if (v == INT_MIN) return "INT_MIN";
    if (v == INT_MAX) return "INT_MAX";
    return std::to_string(v);
}

struct RandomCase {
    std::uint32_t seed;
    int lo;
    int hi;
    std::vector<int> first;  // the first ten draws after seeding
};

TEST(Golden, FirstDrawsOfTheSeededRandomSource) {
    // The ranges the game draws from (ball colours 8..14, demonstration colours 0..6), a range
    // for which about half of the raw draws are rejected, and the whole int range.
    const std::vector<RandomCase> cases = {
        {1, 8, 14, {8, 11, 12, 11, 11, 14, 8, 13, 8, 11}},
        {1, 0, 6, {0, 3, 4, 3, 3, 6, 0, 5, 0, 3}},
        {42, 8, 14, {9, 10, 12, 13, 12, 11, 13, 13, 8, 8}},
        {20261224, 0, 6, {4, 1, 2, 6, 1, 2, 3, 4, 0, 0}},
        {4294967295, 8, 14, {10, 13, 10, 11, 11, 9, 11, 13, 14, 12}},
        {7,
         -1,
         INT_MAX,
         {327741614, 976413891, 1369975285, 1882953282, 1956722278, 1322904760, 1133316630,
          372560216, 309457261, 1801189929}},
        {7,
         INT_MIN,
         INT_MAX,
         {-1819742033, -1171069756, 1202242073, -777508362, -264530365, 2053951699, 959775639,
          -190761369, 2052949340, -824578887}},
    };
    for (const RandomCase& c : cases) {
        engine::Random r(c.seed);
        std::vector<int> got;
        for (int i = 0; i < 10; ++i) got.push_back(r.uniformInt(c.lo, c.hi));
        if (printGolden()) {
            std::ostringstream line;
            line << "{" << c.seed << ", " << bound(c.lo) << ", " << bound(c.hi) << ", {";
            for (std::size_t i = 0; i < got.size(); ++i) line << (i ? ", " : "") << got[i];
            std::printf("golden random: %s}},\n", line.str().c_str());
        }
        EXPECT_EQ(got, c.first) << "seed " << c.seed << ", range " << c.lo << ".." << c.hi;
    }
}

// Two games: a mode-0 game lost after a point, taps on the results buttons (mode switches, then
// "try again" in mode 1), a mode-1 game with right and left taps, background and foreground, and
// the key that ends the run. The ball's colours come from the seed.
const char* const kScript =
    "30 tap 375 667\n"
    "70 tap 375 667\n"
    "76 tap 375 667\n"
    "120 tap 375 667\n"
    "160 tap 375 667\n"
    "166 tap 375 667\n"
    "200 tap 375 667\n"
    "240 tap 375 667\n"
    "600 tap 375 639\n"
    "660 tap 375 556\n"
    "700 tap 600 300\n"
    "740 tap 100 300\n"
    "780 tap 600 300\n"
    "786 tap 600 300\n"
    "820 tap 100 300\n"
    "860 tap 600 300\n"
    "900 tap 100 300\n"
    "1000 background\n"
    "1020 foreground\n"
    "1100 key\n";

// What the run did, in a few lines, so a failing digest shows where to look.
std::string summary(const scenario::Result& r) {
    std::map<std::string, int> counts;
    for (const auto& ev : r.trace) ++counts[ev.value("event", "")];
    std::ostringstream s;
    s << r.trace.size() << " events:";
    for (const auto& [name, n] : counts) s << ' ' << name << '=' << n;
    s << "\npushes:";
    for (const auto& ev : r.events("push")) s << ' ' << ev["scene"] << '@' << ev["frame"];
    return s.str();
}

TEST(Golden, TraceAndFinalDumpOfAFixedScriptAndSeed) {
    // Re-pinning these for a change in how games play: bump kRulesVersion (game/rules_version.h)
    // in the same commit, so older replays are refused, not misplayed. A trace that only gains
    // events (the "game" events) plays the same and needs no bump.
    constexpr std::uint64_t kTraceDigest = 0xdafcef0a6ee61fc9ull;
    constexpr std::uint64_t kDumpDigest = 0xccc48946b23e64a4ull;

    scenario::RunDef def;
    def.script = kScript;
    def.frames = 1200;
    def.seed = 20261224;
    const scenario::Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.dump.is_object());

    const std::uint64_t trace = fnv1a64(r.traceText);
    const std::uint64_t dump = fnv1a64(r.dump.dump());
    if (printGolden()) {
        std::printf("golden: constexpr std::uint64_t kTraceDigest = %s;\n", hex(trace).c_str());
        std::printf("golden: constexpr std::uint64_t kDumpDigest = %s;\n", hex(dump).c_str());
    }
    EXPECT_EQ(hex(trace), hex(kTraceDigest)) << summary(r);
    EXPECT_EQ(hex(dump), hex(kDumpDigest));
}

}  // namespace
