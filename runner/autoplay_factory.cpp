#include "runner/autoplay_factory.h"

namespace runner {

// Replaced by the built-in player's factory once it exists.
std::unique_ptr<InputSource> createAutoplayPlayer(int) {
    return nullptr;
}

}  // namespace runner
