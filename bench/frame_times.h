// Times of single frames, each marked turning (the heptagon's angle changed since the frame
// before) or resting, summed up the way the bench reports them: the mean of each kind next to
// the 99th percentile and the worst of all.
#pragma once

#include <vector>

#include "engine/platform.h"

namespace bench {

class FrameTimes {
public:
    // One frame of `ms` milliseconds.
    void add(double ms, bool turning);
    // Frames of that kind so far.
    int count(bool turning) const;
    int total() const { return count(true) + count(false); }
    // Mean of that kind, ms; -1 when there is none.
    double mean(bool turning) const;
    // The frame time that `share` (0..1) of all frames stay within, ms; -1 when there is none.
    double percentile(double share) const;
    // The slowest frame, ms; -1 when there is none.
    double worst() const;

private:
    std::vector<double> turning_;
    std::vector<double> resting_;
};

// Tells turning frames from resting ones in a stream of draw lists: turning while the heptagon
// picture's angle differs from the one it had in the frame before.
class TurnWatch {
public:
    // Whether `frame` shows the heptagon at another angle than the last frame did.
    bool turning(const engine::DrawList& frame);

private:
    bool seen_ = false;
    float angle_ = 0.0f;
};

}  // namespace bench
