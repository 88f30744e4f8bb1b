#include "runner/autoplay_factory.h"

#include "player/autoplay.h"

namespace runner {

std::unique_ptr<engine::InputSource> createAutoplayPlayer(int mode, int loseAtScore,
                                                          int reactionFrames) {
    player::AutoplayDef def;
    def.mode = mode;
    def.loseAtScore = loseAtScore;
    def.reactionFrames = reactionFrames;
    return std::make_unique<player::Autoplayer>(def);
}

}  // namespace runner
