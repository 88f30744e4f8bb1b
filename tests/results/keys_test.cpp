// Keys through the real binary run headless (the script's "key NAME", the same events the window's
// keys and a pad's buttons become): what each key does on the title, in play and on the results
// screen, the order the focus walks the results buttons in, and Enter on TRY AGAIN.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace {

using nlohmann::json;
using scenario::Result;

constexpr int kGameFrames = 900;  // a game without taps is lost well within this

// What the trace shows in `frame`, the game's own bookkeeping left out: "touch began 187.5",
// "focus tryagain.png", "push GameScene", "sound point1.mp3", joined with ", ".
std::string effectsAt(const Result& r, int frame) {
    std::string out;
    auto add = [&out](const std::string& s) { out += (out.empty() ? "" : ", ") + s; };
    for (const json& e : r.trace) {
        if (e["frame"] != frame) continue;
        const std::string name = e["event"];
        if (name == "touch") {
            char x[32];
            std::snprintf(x, sizeof x, "%g", e["x"].get<double>());
            add("touch " + e["phase"].get<std::string>() + " " + x);
        } else if (name == "focus") {
            add("focus " + e["item"].get<std::string>());
        } else if (name == "push") {
            add("push " + e["scene"].get<std::string>());
        } else if (name == "sound") {
            add("sound " + e["file"].get<std::string>());
        }
    }
    return out;
}

int firstResultsFrame(const Result& r) {
    for (const json& e : r.events("push")) {
        if (e["scene"] == "GameOver") return e["frame"].get<int>();
    }
    return -1;
}

Result run(const std::string& script, int frames) {
    scenario::RunDef def;
    def.script = script;
    def.frames = frames;
    Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    return r;
}

struct KeyCase {
    const char* key;
    const char* effect;
};

// Runs `before` (the title and the game), then presses `keys` on the first results screen one
// every 5 frames from 40 frames after it showed; returns the run and the first key's frame.
Result onResults(const std::string& before, const std::vector<KeyCase>& keys, int& firstKey) {
    const Result lost = run(before, kGameFrames);
    const int shown = firstResultsFrame(lost);
    EXPECT_GE(shown, 0) << "no results screen";
    firstKey = shown + 40;
    std::string script = before;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        script += std::to_string(firstKey + 5 * static_cast<int>(i)) + " key " + keys[i].key + "\n";
    }
    return run(script, firstKey + 5 * static_cast<int>(keys.size()) + 5);
}

TEST(Keys, EachKeyDoesWhatItsScreenSays) {
    // The title has no buttons: the keys that tap start a game, the others do nothing. In play
    // the keys tap the middle and the halves as before; the rest do nothing there.
    const std::vector<KeyCase> title = {
        {"tab", ""},
        {"shift+tab", ""},
        {"up", ""},
        {"down", ""},
        {"space", "touch began 375, touch ended 375, push GameScene"},
    };
    const std::vector<KeyCase> play = {
        {"left", "touch began 187.5, touch ended 187.5"},
        {"tab", ""},
        {"up", ""},
        {"down", ""},
        {"shift+tab", ""},
        {"right", "touch began 562.5, touch ended 562.5"},
        {"enter", "touch began 375, touch ended 375"},
    };
    // On the results screen no key taps: the first shows the focus on TRY AGAIN, the others
    // move it or press the focused button (here the mode button: its sound, no new game).
    const std::vector<KeyCase> results = {
        {"left", "focus tryagain.png"},
        {"tab", "focus freelife.png"},
        {"shift+tab", "focus tryagain.png"},
        {"up", "focus mode0.png"},
        {"left", "focus scores.png"},
        {"right", "focus mode0.png"},
        {"down", "focus tryagain.png"},
        {"up", "focus mode0.png"},
        {"enter", "sound point1.mp3, focus mode1.png"},
    };
    std::string before;
    int frame = 2;
    std::vector<std::pair<int, KeyCase>> pressed;
    for (const auto& group : {title, play}) {
        for (const KeyCase& k : group) {
            before += std::to_string(frame) + " key " + k.key + "\n";
            pressed.push_back({frame, k});
            frame += 3;
        }
    }
    int firstKey = 0;
    const Result r = onResults(before, results, firstKey);
    for (std::size_t i = 0; i < results.size(); ++i) {
        pressed.push_back({firstKey + 5 * static_cast<int>(i), results[i]});
    }
    for (const auto& [at, k] : pressed) {
        SCOPED_TRACE(std::string("key ") + k.key + " at frame " + std::to_string(at));
        EXPECT_EQ(effectsAt(r, at), k.effect);
    }
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_EQ(r.dump["universal"]["GAME_STATE"], 1);
    // The dump names the focused button; the mode button that took the place of the pressed one
    // has the focus now.
    const auto focused =
        scenario::findNodes(r.dump, [](const json& n) { return n.value("focused", false); });
    ASSERT_EQ(focused.size(), 1u);
    EXPECT_EQ(focused[0]["texture"], "mode1.png");
}

// The mode buttons swap in place when pressed: the focus passes from one to the other with the
// press, and the trace names the one that has it, as for any move of the focus.
TEST(Keys, TheFocusPassesBetweenTheModeButtonsAndTheTraceSaysSo) {
    const std::vector<KeyCase> keys = {
        {"tab", "focus tryagain.png"},
        {"shift+tab", "focus mode0.png"},
        {"enter", "sound point1.mp3, focus mode1.png"},
        {"space", "sound point2.mp3, focus mode0.png"},
        {"enter", "sound point1.mp3, focus mode1.png"},
        {"down", "focus tryagain.png"},
        {"up", "focus mode1.png"},
    };
    int firstKey = 0;
    const Result r = onResults("10 tap 375 667\n", keys, firstKey);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(std::string("press ") + std::to_string(i) + ": " + keys[i].key);
        EXPECT_EQ(effectsAt(r, firstKey + 5 * static_cast<int>(i)), keys[i].effect);
    }
    EXPECT_EQ(r.dump["universal"]["GAME_STATE"], 1);
}

TEST(Keys, TheFocusWalksTheResultsButtonsInScreenOrderAndWrapsRound) {
    // From the top of the screen: the square, rate, share, scores, the mode button, try again,
    // free life; the hidden mode button is skipped.
    const std::vector<KeyCase> forward = {
        {"tab", "focus tryagain.png"}, {"tab", "focus freelife.png"}, {"tab", "focus square.png"},
        {"tab", "focus rate.png"},     {"tab", "focus share.png"},    {"tab", "focus scores.png"},
        {"tab", "focus mode0.png"},    {"tab", "focus tryagain.png"},
    };
    const std::vector<KeyCase> back = {
        {"shift+tab", "focus mode0.png"}, {"up", "focus scores.png"},  {"left", "focus share.png"},
        {"shift+tab", "focus rate.png"},  {"up", "focus square.png"},  {"up", "focus freelife.png"},
        {"down", "focus square.png"},     {"right", "focus rate.png"},
    };
    std::vector<KeyCase> keys = forward;
    keys.insert(keys.end(), back.begin(), back.end());
    int firstKey = 0;
    const Result r = onResults("10 tap 375 667\n", keys, firstKey);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        SCOPED_TRACE(std::string("press ") + std::to_string(i) + ": " + keys[i].key);
        EXPECT_EQ(effectsAt(r, firstKey + 5 * static_cast<int>(i)), keys[i].effect);
    }
}

TEST(Keys, AfterAFreeLifeTheFocusSkipsTheMissingFreeLifeButton) {
    // Free life tapped, Enter on TRY AGAIN: the next results screen has no free-life button, so
    // the focus goes from try again round to the square at the top.
    const std::string start = "10 tap 375 667\n";
    const Result first = run(start, kGameFrames);
    const int shown = firstResultsFrame(first);
    ASSERT_GE(shown, 0);
    const auto life = scenario::nodesWithTexture(first.dump, "freelife.png");
    ASSERT_EQ(life.size(), 1u);
    const std::string again = start + std::to_string(shown + 40) + " tap " +
                              std::to_string(life[0]["x"].get<float>()) + " " +
                              std::to_string(life[0]["y"].get<float>()) + "\n" +
                              std::to_string(shown + 50) + " key enter\n";
    const Result second = run(again, shown + 50 + kGameFrames);
    std::vector<int> results;
    for (const json& e : second.events("push")) {
        if (e["scene"] == "GameOver") results.push_back(e["frame"].get<int>());
    }
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(scenario::nodesWithTexture(second.dump, "freelife.png").empty());
    const int keys = results[1] + 40;
    const Result r = run(again + std::to_string(keys) + " key tab\n" + std::to_string(keys + 5) +
                             " key tab\n" + std::to_string(keys + 10) + " key shift+tab\n",
                         keys + 15);
    EXPECT_EQ(effectsAt(r, keys), "focus tryagain.png");
    EXPECT_EQ(effectsAt(r, keys + 5), "focus square.png");
    EXPECT_EQ(effectsAt(r, keys + 10), "focus tryagain.png");
}

TEST(Keys, EnterOnTryAgainStartsTheNextGameInTheSameMode) {
    // The mode switched to the second one by a tap, then Enter: a new game, still in that mode
    // (Enter used to tap the middle of the screen, the mode button, and switch back).
    const std::string start = "10 tap 375 667\n";
    const Result lost = run(start, kGameFrames);
    const int shown = firstResultsFrame(lost);
    ASSERT_GE(shown, 0);
    const auto mode = scenario::nodesWithTexture(lost.dump, "mode0.png");
    ASSERT_EQ(mode.size(), 1u);
    const std::string tapMode = std::to_string(shown + 40) + " tap " +
                                std::to_string(mode[0]["x"].get<float>()) + " " +
                                std::to_string(mode[0]["y"].get<float>()) + "\n";
    for (const char* key : {"enter", "space"}) {
        SCOPED_TRACE(key);
        const int press = shown + 50;
        const Result r =
            run(start + tapMode + std::to_string(press) + " key " + key + "\n", press + 5);
        EXPECT_EQ(effectsAt(r, press), "focus tryagain.png, push GameScene");
        EXPECT_EQ(r.pushes(),
                  (std::vector<std::string>{"IntroScene", "GameScene", "GameOver", "GameScene"}));
        ASSERT_TRUE(r.dump.is_object());
        EXPECT_EQ(r.dump["universal"]["GAME_STATE"], 1);
        EXPECT_EQ(r.dump["scene"]["layer"], "GameScene");
    }
}

}  // namespace
