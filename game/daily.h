// The daily challenge's rule: each UTC day, written "YYYY-MM-DD", has one seed that every device
// computes alike, online or not (docs/game.md, "The daily challenge").
//
// Invariants: everything here is pure (no clock, no state, no project header), so the score
// server, the runner's flags and replay header, and the game all read the same rule. A date is
// well formed only as four digits, '-', two, '-', two naming a day of the Gregorian calendar
// from 1970-01-01 to 9999-12-31.
#pragma once

#include <cstdint>
#include <string>

namespace game {

// Whether `date` is a well-formed UTC day ("2027-01-04"), as above.
bool wellFormedDate(const std::string& date);

// The seed of the day `date`: the FNV-1a 32-bit hash of the bytes "tiltorbit daily " + date,
// then the SplitMix32 finaliser the run's game seeds use. Defined for any text; callers check
// wellFormedDate() first.
std::uint32_t dailySeed(const std::string& date);

// The UTC day ("YYYY-MM-DD") of `seconds` since 1970-01-01 00:00 UTC (from 0 up to the end of
// 9999).
std::string utcDate(long long seconds);

// The days from 1970-01-01 to the well-formed day `date` (0 for 1970-01-01); -1 for a date
// that is not well formed.
long long dayNumber(const std::string& date);

// What a malformed date is told, after the place that gave it: "is not a UTC day as YYYY-MM-DD
// (e.g. 2027-01-04)".
constexpr const char* kDateForm = "is not a UTC day as YYYY-MM-DD (e.g. 2027-01-04)";

}  // namespace game
