// The shared values of a run as a record, member by name: what a replay's header keeps of them
// at the start of its game ("#replay start") and what the dump shows. Flags are 1 and 0.
//
// Invariants:
// - universalRecord() names all twelve members, in their declaration order.
// - setUniversal() takes only a record that names members it knows, each with a value of its
//   type (0 or 1 for a flag and for GAME_STATE, 32 bits for a number); it changes nothing when
//   it refuses one.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/universal.h"

namespace game {

// Every member of `u` by its name, in declaration order.
std::vector<std::pair<std::string, long long>> universalRecord(const Universal& u);

// The same as one JSON object on one line ({"TOUCH_LOCK":false,"SCORE":0,...}).
std::string universalJson(const Universal& u);

// Sets `u` from `record` (members it does not name become zero); returns what is wrong, one
// line, or "" when it was taken.
std::string setUniversal(const std::map<std::string, long long>& record, Universal& u);

}  // namespace game
