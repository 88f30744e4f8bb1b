// tiltorbit-scores: the score server (docs/scores.md). Its verifier is the game's own: each
// replay is played headless in-process (replay/verify.h) under this build's rules, with the
// server's replay size limit. The assets' text-metrics table is read once, at start, and every
// verification shares it.
#include <memory>

#include "replay/verify.h"
#include "server/run_scores.h"
#include "server/scores_server.h"

int main(int argc, char** argv) {
    return scores::runScores(argc, argv, [](const scores::Options& options) -> scores::Verifier {
        // Throws when the assets cannot be read; runScores says so and exits.
        auto assets = std::make_shared<const replay::VerifyAssets>(options.assets);
        return [assets](const std::string& text) {
            replay::VerifyLimits limits;
            limits.maxBytes = scores::ServerDef{}.maxReplayBytes;
            const replay::Verdict v = replay::verify(text, limits, *assets);
            scores::Verdict out;
            out.accepted = v.accepted;
            out.reason = v.reason;
            out.mode = v.mode;
            out.score = v.score;
            out.frames = v.frames;
            out.seed = v.seed;
            out.ticket = v.ticket;
            out.daily = v.daily;
            out.inputs.frames = v.frames;
            out.inputs.pointFrames = v.pointFrames;
            for (const replay::Verdict::Press& p : v.presses) {
                out.inputs.presses.push_back({p.frame, p.x, p.y, p.pointer});
            }
            return out;
        };
    });
}
