#include "replay/verify.h"

namespace replay {

Verdict verify(const std::string& replayText, const VerifyLimits& limits) {
    return verify(replayText, limits, "");
}

Verdict verify(const std::string& replayText, const VerifyLimits& limits,
               const std::string& assetsDir) {
    (void)replayText;
    (void)limits;
    (void)assetsDir;
    Verdict v;
    v.reason = "replays cannot be verified yet in this build";
    return v;
}

}  // namespace replay
