// The version of the game's rules, written into every replay: a replay plays the same game only
// under the rules it was recorded with, so one of another version is refused.
#pragma once

// Bump whenever the golden values (tests/services/golden_test.cpp) are re-pinned: a change that
// alters every game alters what a recorded replay plays.
constexpr long kRulesVersion = 2;
