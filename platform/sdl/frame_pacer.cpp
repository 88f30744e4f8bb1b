/*
 * Turns elapsed clock ticks into whole frames, counting in ticks times 60 so that one frame costs
 * rate_ and no fraction is lost.
 */
#include "platform/sdl/frame_pacer.h"

namespace platform {

FramePacer::FramePacer(std::uint64_t ticksPerSecond, int maxFrames, double stallSeconds)
    : rate_(ticksPerSecond == 0 ? 1 : ticksPerSecond),
      maxFrames_(maxFrames < 1 ? 1 : maxFrames),
      stallTicks_(static_cast<std::uint64_t>(stallSeconds * static_cast<double>(rate_))) {}

int FramePacer::framesDue(std::uint64_t now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        return 1;
    }
    const std::uint64_t elapsed = now > last_ ? now - last_ : 0;
    last_ = now;
    acc60_ += elapsed * 60;
    std::uint64_t frames = acc60_ / rate_;
    // At 1000 ticks a second, 8 ticks owe 480 and give no frame; 9 more make 1020, which gives one
    // and keeps 20.
    acc60_ -= frames * rate_;
    if (elapsed > stallTicks_ || frames > static_cast<std::uint64_t>(maxFrames_)) {
        if (frames > static_cast<std::uint64_t>(maxFrames_))
            frames = static_cast<std::uint64_t>(maxFrames_);
        acc60_ = 0;
    }
    return static_cast<int>(frames);
}

std::uint64_t FramePacer::ticksUntilNext(std::uint64_t now) const {
    if (!started_) return 0;
    const std::uint64_t elapsed60 = (now > last_ ? now - last_ : 0) * 60 + acc60_;
    if (elapsed60 >= rate_) return 0;
    // Rounded up: at rate 1000 with nothing owed this is 17, as 16 ticks reach only 960.
    return (rate_ - elapsed60 + 59) / 60;
}

}  // namespace platform
