// How the game's saved records merge when two games share one store file (two windows): every
// best score keeps the highest, games played adds up what each game counted. The settings (the
// engine's MUTED and SYMBOLS) are not named: the last one set wins.
//
// Invariants:
// - Every record the game saves (universal.h: games played and each mode's best) has its rule
//   here.
#pragma once

#include <map>
#include <string>

#include "engine/services/store.h"

namespace game {

// The rule of each record the game saves, for engine::EngineDef::storeMerges.
std::map<std::string, engine::StoreMerge> storeMerges();

}  // namespace game
