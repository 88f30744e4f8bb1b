// What an engine frame of play costs against a bare Chipmunk space doing the same world and the
// same turns (bench/bare_space.h), in CPU time over chunks of thousands of frames.
//
// A first run of the game (seed 1, the built-in player in mode 0) keeps the player's input and
// the sides' angle after every frame. A second run of the same game is given that input again
// (no player in it: what is timed is the runner's step and the engine's tick) and checked to turn
// its sides exactly as the first; the bare space replays the angles from the frame the play scene
// began. The two are timed in alternate chunks on one pinned core (this thread's CPU time, one
// pair of clock reads a chunk), each pair in alternating order, so a change in the machine's load
// falls on both. Each pair gives one ratio; the result is their median and spread.
//
// Invariants: both sides step the same frames with the same angles (checked at each chunk's
// end); a chunk's clock reads are outside the frames it times.
#pragma once

#include <string>
#include <vector>

namespace bench {

// How to measure the ratio.
struct RatioDef {
    int chunks = 60;          // chunk pairs timed; default 60
    int chunkFrames = 20000;  // frames a chunk; default 20,000
    int warmUpFrames = 120;   // frames before the first chunk (the title, into play); default 120
    // The shape file the engine reads, for the bare space's sides; default the build's.
    std::string shapeFile = TILT_ASSETS_DIR "/physics/multiple.plist";
};

struct RatioResult {
    int cpu = -1;                   // the core the measurement was pinned to; -1: not pinned
    long frames = 0;                // frames timed on each side
    double engineNsPerFrame = 0.0;  // CPU time, the median chunk's
    double bareNsPerStep = 0.0;     // CPU time, the median chunk's
    std::vector<double> ratios;     // each chunk pair's engine / bare, sorted
    double median = 0.0;            // of `ratios`
    double low = 0.0, high = 0.0;   // 10th and 90th percentiles of `ratios`
    int turningPercent = 0;         // frames whose sides' angle changed, %
    double playerNsPerFrame = 0.0;  // the built-in player's look in the first run (wall clock)
    int engineBounces = 0;          // points scored over the frames both stepped
    int bareBounces = 0;            // the bare space's kicks over the same frames
    int bouncesApart = 0;           // bounces (in order) not in the same frame on both sides
    bool sameTurns = false;         // the second run turned exactly as the first
};

// Runs the measurement. Chipmunk's warnings on standard error are kept off the screen meanwhile.
RatioResult measureRatio(const RatioDef& def);

// The pieces timed, apart so that callgrind can count them (bench/instructions.sh).
class GameLoop;
class BareSpace;
void engineChunk(GameLoop& game, int frames);
void bareChunk(BareSpace& bare, const double* angles, int steps);

}  // namespace bench
