#include "tests/server/fake_verifier.h"

#include <cstdio>
#include <nlohmann/json.hpp>

namespace scores_test {

scores::Verdict fakeVerify(const std::string& replayText) {
    scores::Verdict v;
    int mode = 0;
    int score = 0;
    long frames = 0;
    if (std::sscanf(replayText.c_str(), "fake mode=%d score=%d frames=%ld", &mode, &score,
                    &frames) != 3) {
        v.reason = "not a fake replay";
        return v;
    }
    v.accepted = true;
    v.mode = mode;
    v.score = score;
    v.frames = frames;
    return v;
}

std::string fakeReplay(int mode, int score, const std::string& tag) {
    return "fake mode=" + std::to_string(mode) + " score=" + std::to_string(score) +
           " frames=600 " + tag + "\n";
}

std::string fakeSubmission(int mode, int score, const std::string& tag) {
    return nlohmann::json{
        {"name", "p " + tag}, {"mode", mode}, {"replay", fakeReplay(mode, score, tag)}}
        .dump();
}

}  // namespace scores_test
