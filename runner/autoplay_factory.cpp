/*
 * Builds the --autoplay player, setting the mode and leaving other AutoplayDef fields at their
 * defaults.
 */
#include "runner/autoplay_factory.h"

#include "player/autoplay.h"

namespace runner {

std::unique_ptr<engine::InputSource> createAutoplayPlayer(int mode) {
    player::AutoplayDef def;
    def.mode = mode;
    return std::make_unique<player::Autoplayer>(def);
}

}  // namespace runner
