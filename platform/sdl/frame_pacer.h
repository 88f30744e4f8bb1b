// Paces fixed 1/60 s game frames to a real clock. Pure: the caller passes the clock's ticks, so
// the window backend feeds it SDL_GetPerformanceCounter and tests feed it made-up times.
//
// Invariants:
// - Over any stretch without stalls, the frames handed out match the time that passed, to the
//   tick: the accumulator keeps the remainder exactly (integer ticks x 60), so a 120 Hz or 144 Hz
//   loop still runs the game at 60 frames a second (0 frames on some calls).
// - After a stall (more than `stallSeconds` between two calls) the backlog is dropped: at most
//   `maxFrames` frames are due, and the remainder is forgotten, so the game never races to
//   catch up. The same cap holds for any single call.
// - The first call starts the clock and returns 1.
#pragma once

#include <cstdint>

namespace platform {

class FramePacer {
public:
    // `ticksPerSecond`: the clock's rate (must be > 0).
    explicit FramePacer(std::uint64_t ticksPerSecond, int maxFrames = 4, double stallSeconds = 0.1);

    // Game frames due at `now` (ticks, never going back).
    int framesDue(std::uint64_t now);
    // Ticks from `now` until the next frame is due (0 when one is due already).
    std::uint64_t ticksUntilNext(std::uint64_t now) const;

private:
    std::uint64_t rate_;
    int maxFrames_;
    std::uint64_t stallTicks_;
    bool started_ = false;
    std::uint64_t last_ = 0;
    std::uint64_t acc60_ = 0;  // time owed, in ticks x 60 (one frame = rate_)
};

}  // namespace platform
