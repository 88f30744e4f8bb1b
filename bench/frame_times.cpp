/*
 * Keeps frame times in two lists, turning and resting, which the means read apart and the
 * percentile and the worst time read together; the watch compares the heptagon's angle in
 * successive draw lists to tell the two kinds apart.
 */
#include "bench/frame_times.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace bench {

void FrameTimes::add(double ms, bool turning) {
    (turning ? turning_ : resting_).push_back(ms);
}

int FrameTimes::count(bool turning) const {
    return static_cast<int>((turning ? turning_ : resting_).size());
}

double FrameTimes::mean(bool turning) const {
    const std::vector<double>& v = turning ? turning_ : resting_;
    if (v.empty()) return -1.0;
    return std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
}

double FrameTimes::percentile(double share) const {
    std::vector<double> all = turning_;
    all.insert(all.end(), resting_.begin(), resting_.end());
    if (all.empty()) return -1.0;
    std::sort(all.begin(), all.end());
    // Nearest rank, counted from 1: a share of 0.5 over 5 times gives 2.5, rounded up to rank 3,
    // so index 2.
    const auto at = static_cast<std::size_t>(std::ceil(share * static_cast<double>(all.size())));
    return all[std::min(all.size() - 1, at == 0 ? 0 : at - 1)];
}

double FrameTimes::worst() const {
    double w = -1.0;
    for (const double ms : turning_) w = std::max(w, ms);
    for (const double ms : resting_) w = std::max(w, ms);
    return w;
}

bool TurnWatch::turning(const engine::DrawList& frame) {
    for (const engine::DrawCommand& c : frame.commands) {
        if (c.kind != engine::DrawCommand::Kind::Sprite || c.texture != "heptagon.png") continue;
        const bool turned = seen_ && c.rotation != angle_;
        seen_ = true;
        angle_ = c.rotation;
        return turned;
    }
    // A frame without the heptagon breaks the comparison: the next one that shows it counts as
    // resting, whatever its angle.
    seen_ = false;
    return false;
}

}  // namespace bench
