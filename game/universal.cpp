#include "game/universal.h"

namespace colours {

namespace {
// Indexed by ball tag - 8 (and side tag - 1): green, red, orange, gray, blue, yellow, purple.
constexpr const char* kBallTextures[kSides] = {"green.png", "red.png",    "orange.png", "gray.png",
                                               "blue.png",  "yellow.png", "purple.png"};
constexpr const char* kSideBodies[kSides] = {"heptagon",  "heptagon2", "heptagon3", "heptagon4",
                                             "heptagon5", "heptagon6", "heptagon7"};
}  // namespace

const char* ballTexture(int ballTag) {
    // The range check keeps the index within 0 to 6: tag 10 gives index 2, "orange.png", while 7
    // or 15 gives null, so callers must be ready for null.
    if (ballTag < kFirstBallTag || ballTag > kLastBallTag) return nullptr;
    return kBallTextures[ballTag - kFirstBallTag];
}

const char* sideBodyName(int sideTag) {
    if (sideTag < kFirstSideTag || sideTag >= kFirstSideTag + kSides) return nullptr;
    return kSideBodies[sideTag - kFirstSideTag];
}

}  // namespace colours
