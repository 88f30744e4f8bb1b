#include "server/figures.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

namespace scores {

namespace {

constexpr double kMsPerFrame = 1000.0 / 60.0;

}  // namespace

Figures figures(const GameInputs& inputs) {
    Figures f;
    const std::vector<Press>& presses = inputs.presses;
    f.presses = static_cast<int>(presses.size());

    // Reaction: from each point's frame to the first press after it, before the next point.
    std::vector<double> answers;
    std::size_t next = 0;
    for (std::size_t i = 0; i < inputs.pointFrames.size(); ++i) {
        const long from = inputs.pointFrames[i];
        const long until =
            i + 1 < inputs.pointFrames.size() ? inputs.pointFrames[i + 1] : inputs.frames + 1;
        while (next < presses.size() && presses[next].frame <= from) ++next;
        if (next < presses.size() && presses[next].frame < until) {
            answers.push_back(static_cast<double>(presses[next].frame - from) * kMsPerFrame);
        }
    }
    f.answers = static_cast<int>(answers.size());
    if (!answers.empty()) {
        std::vector<double> sorted = answers;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t n = sorted.size();
        f.medianReactionMs = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
        const auto fast =
            std::count_if(sorted.begin(), sorted.end(), [](double ms) { return ms < kFastMs; });
        f.fastShare = static_cast<double>(fast) / static_cast<double>(n);
        f.slowestReactionMs = sorted.back();
        if (n >= static_cast<std::size_t>(kMinAnswers)) {
            f.reactionSpreadMs = sorted[(3 * n) / 4] - sorted[n / 4];
        }
    }

    // The most presses in any 60 frames.
    std::size_t first = 0;
    for (std::size_t i = 0; i < presses.size(); ++i) {
        while (presses[i].frame - presses[first].frame >= 60) ++first;
        f.maxPressesPerSecond = std::max(f.maxPressesPerSecond, static_cast<int>(i - first + 1));
    }

    std::map<std::pair<float, float>, int> at;
    int pointer = 0;
    int most = 0;
    for (const Press& p : presses) {
        if (!p.pointer) continue;
        ++pointer;
        most = std::max(most, ++at[{p.x, p.y}]);
    }
    if (pointer >= kMinAnswers) f.samePositionShare = static_cast<double>(most) / pointer;
    return f;
}

std::string review(const Figures& f) {
    char line[200];
    if (f.maxPressesPerSecond > kMaxPressesPerSecond) {
        std::snprintf(line, sizeof line, "%d taps within one second; people manage about 14",
                      f.maxPressesPerSecond);
        return line;
    }
    if (f.answers >= kMinInstantAnswers && f.slowestReactionMs < kInstantMs) {
        std::snprintf(line, sizeof line,
                      "every one of its %d answers to a new colour came within %.0f ms; no "
                      "person's do",
                      f.answers, kInstantMs);
        return line;
    }
    if (f.answers < kMinAnswers) return "";
    if (f.medianReactionMs < kMinMedianReactionMs) {
        std::snprintf(line, sizeof line,
                      "it answers a new colour in %.0f ms (median of %d); people take %.0f ms or "
                      "more",
                      f.medianReactionMs, f.answers, kMinMedianReactionMs);
        return line;
    }
    if (f.reactionSpreadMs < kMinSpreadMs) {
        std::snprintf(line, sizeof line,
                      "its answers to a new colour vary by %.0f ms (the middle half of %d); a "
                      "person's vary by more than %.0f ms",
                      f.reactionSpreadMs, f.answers, kMinSpreadMs);
        return line;
    }
    if (f.fastShare > kMaxFastShare) {
        std::snprintf(line, sizeof line,
                      "%.0f%% of its answers to a new colour come within %.0f ms; people's rarely "
                      "do",
                      f.fastShare * 100, kFastMs);
        return line;
    }
    return "";
}

std::string figuresJson(const Figures& f) {
    return nlohmann::json{{"answers", f.answers},
                          {"median_reaction_ms", f.medianReactionMs},
                          {"fast_share", f.fastShare},
                          {"slowest_reaction_ms", f.slowestReactionMs},
                          {"reaction_spread_ms", f.reactionSpreadMs},
                          {"max_presses_per_second", f.maxPressesPerSecond},
                          {"same_position_share", f.samePositionShare},
                          {"presses", f.presses}}
        .dump();
}

}  // namespace scores
