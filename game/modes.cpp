#include "game/modes.h"

#include "game/universal.h"

namespace {

constexpr float kSideDegrees = 360.0f / 7.0f;

constexpr Turn kOneWay{-kSideDegrees, 0.085f, nullptr};
constexpr Turn kRight{kSideDegrees, 0.085f, "touch right"};
constexpr Turn kLeft{-kSideDegrees, 0.08f, "touch left"};

}  // namespace

const std::array<Mode, 2> kModes = {{
    {0,
     &Universal::SCORE,
     &Universal::HIGH_SCORE,
     kKeyHighScore,
     {"point1.mp3", "point2.mp3"},
     {kOneWay, kOneWay, true, false, true},
     "game state 0",
     "point2.mp3",
     1},
    {1,
     &Universal::SCORETWO,
     &Universal::HIGH_SCORETWO,
     kKeyHighScoreTwo,
     {"point1mode1.mp3", "point2mode1.mp3"},
     {kRight, kLeft, false, true, false},
     "game state 1",
     "point1.mp3",
     0},
}};

const Mode* currentMode() {
    const std::int32_t state = Universal::GAME_STATE;
    if (state < 0 || state >= static_cast<std::int32_t>(kModes.size())) return nullptr;
    return &kModes[static_cast<std::size_t>(state)];
}
