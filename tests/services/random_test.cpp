/*
 * Checks engine::Random through uniformInt, with fixed seeds so that a failure repeats: equal
 * seeds give equal sequences, both ends of the range can be drawn, and a low end above the high
 * end ends the process.
 */
#include "engine/services/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

using engine::Random;

namespace {

std::vector<int> draws(Random& r, int n, int lo, int hi) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(r.uniformInt(lo, hi));
    return out;
}

TEST(Random, TheSameSeedGivesTheSameSequenceAndReseedingStartsItAgain) {
    Random a(42), b(42), other(43);
    const std::vector<int> first = draws(a, 200, 0, 6);
    EXPECT_EQ(first, draws(b, 200, 0, 6));
    EXPECT_NE(first, draws(other, 200, 0, 6));
    a.seed(42);
    EXPECT_EQ(first, draws(a, 200, 0, 6));
}

TEST(Random, CoversTheClosedRangeEvenly) {
    Random r(7);
    std::array<int, 6> counts{};
    constexpr int kDraws = 60000;
    for (int i = 0; i < kDraws; ++i) {
        const int v = r.uniformInt(0, 5);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 5);
        ++counts[v];
    }
    // Each value expects 10000; 5 % is about five standard deviations.
    for (int count : counts) EXPECT_NEAR(count, kDraws / 6, kDraws / 6 / 20);
}

TEST(Random, HandlesOneValueAndTheWholeIntRange) {
    Random r(1);
    EXPECT_EQ(r.uniformInt(9, 9), 9);
    EXPECT_EQ(r.uniformInt(INT_MIN, INT_MIN), INT_MIN);
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        // This range holds 2^32 values, one more than the largest 32-bit unsigned number.
        const int v = r.uniformInt(INT_MIN, INT_MAX);
        negative = negative || v < 0;
        positive = positive || v > 0;
    }
    // A fair draw misses one sign in all 100 tries with a chance near 2 in 2^100.
    EXPECT_TRUE(negative && positive);
    for (int v : draws(r, 100, -3, -1)) {
        EXPECT_GE(v, -3);
        EXPECT_LE(v, -1);
    }
}

TEST(RandomDeathTest, ALowEndAboveTheHighEndAbortsWithAMessage) {
    Random r(1);
    // The pattern is a regular expression, hence the escaped parentheses; the call runs in a child
    // process.
    EXPECT_DEATH(r.uniformInt(5, 4), "uniformInt\\(5, 4\\).*lo <= hi");
}

}  // namespace
