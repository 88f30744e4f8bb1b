#include "game/modes.h"

#include "game/universal.h"

namespace {

constexpr float kSideDegrees = 360.0f / 7.0f;

constexpr Turn turn(float degrees, float seconds, const char* log) {
    Turn t{};
    t.degrees = degrees;
    t.seconds = seconds;
    t.log = log;
    return t;
}

// Mode 0: every tap turns the heptagon one side the same way, one tap after another as fast as
// they come, until the game is over.
constexpr Mode oneWay() {
    Mode m{};
    m.state = 0;
    m.score = &Universal::SCORE;
    m.best = &Universal::HIGH_SCORE;
    m.bestKey = kKeyHighScore;
    m.pointSounds = {"point1.mp3", "point2.mp3"};
    m.taps.right = turn(-kSideDegrees, 0.085f, /*log=*/nullptr);
    m.taps.left = m.taps.right;
    m.taps.middleTurns = true;
    m.taps.oneAtATime = false;
    m.taps.stopsAtGameOver = true;
    m.resultsLog = "game state 0";
    m.switchSound = "point2.mp3";
    m.next = 1;
    return m;
}

// Mode 1: the tapped half chooses the direction, one turn at a time; taps still turn after the
// game is over.
constexpr Mode twoWays() {
    Mode m{};
    m.state = 1;
    m.score = &Universal::SCORETWO;
    m.best = &Universal::HIGH_SCORETWO;
    m.bestKey = kKeyHighScoreTwo;
    m.pointSounds = {"point1mode1.mp3", "point2mode1.mp3"};
    m.taps.right = turn(kSideDegrees, 0.085f, "touch right");
    m.taps.left = turn(-kSideDegrees, 0.08f, "touch left");
    m.taps.middleTurns = false;
    m.taps.oneAtATime = true;
    m.taps.stopsAtGameOver = false;
    m.resultsLog = "game state 1";
    m.switchSound = "point1.mp3";
    m.next = 0;
    return m;
}

}  // namespace

// Constant-initialised: no run, and no thread, has a table of its own.
constexpr std::array<Mode, 2> kModes = {{oneWay(), twoWays()}};

const Mode* currentMode(const Universal& u) {
    const std::int32_t state = u.GAME_STATE;
    if (state < 0 || state >= static_cast<std::int32_t>(kModes.size())) return nullptr;
    return &kModes[static_cast<std::size_t>(state)];
}
