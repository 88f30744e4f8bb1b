#include "game/store_merges.h"

#include "game/universal.h"

namespace game {

std::map<std::string, engine::StoreMerge> storeMerges() {
    std::map<std::string, engine::StoreMerge> merges;
    merges[kKeyGamesPlayed] = engine::StoreMerge::Count;
    merges[kKeyHighScore] = engine::StoreMerge::Highest;
    merges[kKeyHighScoreTwo] = engine::StoreMerge::Highest;
    return merges;
}

}  // namespace game
