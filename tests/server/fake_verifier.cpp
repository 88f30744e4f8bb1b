#include "tests/server/fake_verifier.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>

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
    v.inputs.frames = frames;
    std::istringstream words(replayText);
    auto frameList = [](const std::string& list, auto each) {
        std::istringstream items(list);
        for (std::string item; std::getline(items, item, ',');) each(item);
    };
    for (std::string w; words >> w;) {
        if (w.rfind("seed=", 0) == 0) v.seed = static_cast<std::uint32_t>(std::stoul(w.substr(5)));
        if (w.rfind("ticket=", 0) == 0) v.ticket = w.substr(7);
        if (w.rfind("daily=", 0) == 0) v.daily = w.substr(6);
        if (w.rfind("points=", 0) == 0) {
            frameList(w.substr(7),
                      [&](const std::string& f) { v.inputs.pointFrames.push_back(std::stol(f)); });
        }
        if (w.rfind("taps=", 0) == 0) {
            frameList(w.substr(5), [&](const std::string& f) {
                scores::Press p;
                p.x = p.y = 100;
                std::sscanf(f.c_str(), "%ld@%f:%f", &p.frame, &p.x, &p.y);
                v.inputs.presses.push_back(p);
            });
        }
    }
    return v;
}

std::string fakeTicketed(int mode, int score, long frames, std::uint32_t seed,
                         const std::string& ticket, const std::vector<long>& points,
                         const std::vector<long>& taps, const std::string& extra) {
    auto list = [](const std::vector<long>& at) {
        std::string out;
        for (long f : at) out += (out.empty() ? "" : ",") + std::to_string(f);
        return out.empty() ? std::string("-1") : out;
    };
    std::string text = "fake mode=" + std::to_string(mode) + " score=" + std::to_string(score) +
                       " frames=" + std::to_string(frames) + " seed=" + std::to_string(seed);
    if (!ticket.empty()) text += " ticket=" + ticket;
    if (!points.empty()) text += " points=" + list(points);
    if (!taps.empty()) text += " taps=" + list(taps);
    return text + " " + extra + "\n";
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
