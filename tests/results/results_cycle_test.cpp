// The results scene inside the whole game cycle, through the real binary run headless: games are
// started with a tap on the title and lost without a tap (the first landing scores, the next one
// loses); the buttons are tapped where the dump shows them.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/scenario.h"

namespace {

using nlohmann::json;
using scenario::Result;
using scenario::RunDef;

// Builds the script of a run game by game. For the k-th results scene (0-based) the test names
// the buttons to press, one every 10 frames from 40 frames after the scene was pushed ("key"
// releases a key instead). The run is repeated with the taps found so far until it has seen the
// results scenes asked for; same seed and script give the same run, so earlier games repeat
// exactly.
class Cycle {
public:
    Cycle() = default;
    // Every run starts from a store file holding `text` ("" for a first launch: no file).
    void startWithStore(const std::string& text) { storeText_ = text; }
    // The store file as the last run left it.
    std::string storeFile() const { return folder_.file("store.json"); }

    // What to press on the k-th results scene (0-based): button textures, "key", "dump FILE".
    void atResults(int k, std::vector<std::string> presses) { presses_[k] = std::move(presses); }
    // Runs until `results` results scenes were pushed and every press asked for them was made,
    // then `tail` frames more.
    Result run(int results, int tail = 120) {
        std::map<int, bool> added;
        int lastPress = kTitleTap;
        for (int attempt = 0; attempt < 64; ++attempt) {
            Result r = once(lastPress + kGameFrames);
            if (positions_.empty()) readPositions(r);
            const std::vector<int> shown = resultsFrames(r);
            bool more = false;
            for (int k = 0; k < static_cast<int>(shown.size()); ++k) {
                if (added[k] || presses_.count(k) == 0) continue;
                int frame = shown[k] + 40;
                for (const std::string& press : presses_[k]) {
                    addPress(frame, press);
                    lastPress = std::max(lastPress, frame);
                    frame += 10;
                }
                added[k] = true;
                more = true;
                break;  // later games change once this one's presses are in
            }
            if (more) continue;
            if (static_cast<int>(shown.size()) >= results) {
                const int last = std::max(lastPress, shown[results - 1]);
                return once(last + tail);
            }
            ADD_FAILURE() << "only " << shown.size() << " results scenes by frame "
                          << lastPress + kGameFrames;
            return r;
        }
        ADD_FAILURE() << "the cycle did not settle";
        return {};
    }
    // Frames at which results scenes were pushed.
    static std::vector<int> resultsFrames(const Result& r) {
        std::vector<int> frames;
        for (const json& e : r.events("push")) {
            if (e["scene"] == "GameOver") frames.push_back(e["frame"].get<int>());
        }
        return frames;
    }

private:
    static constexpr int kTitleTap = 10;
    static constexpr int kGameFrames = 900;  // a game without taps is lost well within this

    Result once(int frames) {
        std::remove(storeFile().c_str());
        if (!storeText_.empty()) std::ofstream(storeFile()) << storeText_;
        RunDef def;
        def.script = "10 tap 375 667\n" + script_;
        def.frames = frames;
        def.extraArgs = {"--store", storeFile()};
        Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        return r;
    }
    // Where each button of the first results scene is (the menu is at (0, 0), so item positions
    // are world positions; the column does not move, the square comes to rest at once here).
    void readPositions(const Result& r) {
        if (resultsFrames(r).empty() || !r.dump.is_object()) return;
        for (const json& item : scenario::nodesOfType(r.dump, "menu_item")) {
            positions_[item["texture"]] = {item["x"].get<float>(), item["y"].get<float>()};
        }
    }
    void addLine(const std::string& line) { script_ += line + "\n"; }
    void addPress(int frame, const std::string& press) {
        if (press == "key") {
            addLine(std::to_string(frame) + " key");
            return;
        }
        if (press.rfind("dump ", 0) == 0) {
            addLine(std::to_string(frame) + " " + press);
            return;
        }
        ASSERT_EQ(positions_.count(press), 1u) << press;
        const auto [x, y] = positions_[press];
        addLine(std::to_string(frame) + " tap " + std::to_string(x) + " " + std::to_string(y));
    }

    scenario::TempFolder folder_;
    std::string storeText_;
    std::map<int, std::vector<std::string>> presses_;
    std::map<std::string, std::pair<float, float>> positions_;
    std::string script_;
};

json parse(const std::string& text) {
    return json::parse(text);
}

// Host messages sent while each results scene was built: for every "GameOverScreenCalled",
// the names up to and including the next "SubmitScore".
std::vector<std::vector<std::string>> resultsMessages(const Result& r) {
    std::vector<std::vector<std::string>> out;
    bool inside = false;
    for (const std::string& name : r.hostNames()) {
        if (name == "GameOverScreenCalled") {
            out.push_back({});
            inside = true;
            continue;
        }
        if (!inside) continue;
        out.back().push_back(name);
        if (name == "SubmitScore") inside = false;
    }
    return out;
}

std::string labelText(const json& dump, std::size_t index) {
    const auto labels = scenario::nodesOfType(dump, "label");
    return index < labels.size() ? labels[index]["text"].get<std::string>() : "<none>";
}

bool visibleTexture(const json& dump, const std::string& texture) {
    const auto items = scenario::nodesWithTexture(dump, texture);
    return items.size() == 1 && items[0]["visible"].get<bool>();
}

TEST(ResultsCycle, TheFirstGameAfterInstallationSendsNoAdvertisement) {
    Cycle cycle;
    const Result r = cycle.run(1);
    ASSERT_EQ(Cycle::resultsFrames(r).size(), 1u);
    EXPECT_EQ(resultsMessages(r), (std::vector<std::vector<std::string>>{{"SubmitScore"}}));
    const json stored = parse(scenario::readFile(cycle.storeFile()));
    EXPECT_EQ(stored["GAMESPLAYED"], 1);
}

TEST(ResultsCycle, EveryEvenGameAsksForAnAdvertisementTheTwoNetworksTakingTurns) {
    Cycle cycle;
    cycle.startWithStore(R"({"GAMESPLAYED":1})");
    for (int k = 0; k < 7; ++k) cycle.atResults(k, {"tryagain.png"});
    const Result r = cycle.run(8);
    ASSERT_EQ(Cycle::resultsFrames(r).size(), 8u);
    // Counts 2 .. 9.
    const std::vector<std::vector<std::string>> expected = {
        {"LoadChartboost", "SubmitScore"}, {"SubmitScore"},
        {"LoadAppZap", "SubmitScore"},     {"SubmitScore"},
        {"LoadChartboost", "SubmitScore"}, {"SubmitScore"},
        {"LoadAppZap", "SubmitScore"},     {"SubmitScore"},
    };
    EXPECT_EQ(resultsMessages(r), expected);
    EXPECT_EQ(parse(scenario::readFile(cycle.storeFile()))["GAMESPLAYED"], 9);
    EXPECT_EQ(r.dump["universal"]["GAMESPLAYED"], 9);
}

TEST(ResultsCycle, AGameInModeOneShowsModeOneNumbersButSubmitsTheModeZeroBest) {
    Cycle cycle;
    cycle.startWithStore(R"({"HIGHSCORE":12,"HIGHSCORETWO":40})");
    cycle.atResults(0, {"mode0.png", "tryagain.png"});
    const Result r = cycle.run(2);
    ASSERT_EQ(Cycle::resultsFrames(r).size(), 2u);
    const json& u = r.dump["universal"];
    ASSERT_EQ(u["GAME_STATE"], 1);
    ASSERT_GT(u["SCORETWO"].get<int>(), 0);  // the mode-1 game scored its first landing
    EXPECT_EQ(labelText(r.dump, 1), "40");
    EXPECT_EQ(labelText(r.dump, 3), std::to_string(u["SCORETWO"].get<int>()));
    EXPECT_TRUE(visibleTexture(r.dump, "mode1.png"));
    EXPECT_FALSE(visibleTexture(r.dump, "mode0.png"));
    const std::vector<std::string> messages = r.hostMessages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(
        parse(messages.back()),
        parse(R"({"calling_method_name":"SubmitScore","calling_method_params":{"high":"12"}})"));
    const std::vector<std::string> logs = r.logs();
    EXPECT_EQ(logs.back(), "game state 1");
}

TEST(ResultsCycle, AFreeLifeCarriesTheLostScoreIntoTheNextGameAndTheModeButtonEndsIt) {
    scenario::TempFolder dumps;
    Cycle cycle;
    // 1st results (mode 0, SCORE 1): free life, try again -> the game goes on from 1.
    cycle.atResults(0, {"freelife.png", "tryagain.png"});
    // 2nd results (SCORE 2, played on a free life): no free-life button; switch to mode 1.
    cycle.atResults(1, {"dump " + dumps.file("second.json"), "mode0.png", "tryagain.png"});
    // 3rd results (mode 1): free life, back to mode 0, try again -> the mode button ended the
    // free life's chance: a fresh mode-0 game from 0, not mode 0's last score.
    cycle.atResults(
        2, {"freelife.png", "mode1.png", "tryagain.png", "dump " + dumps.file("fourth.json")});
    const Result r = cycle.run(3, 20);
    ASSERT_EQ(Cycle::resultsFrames(r).size(), 3u);

    const json second = parse(scenario::readFile(dumps.file("second.json")));
    ASSERT_EQ(second["scene"]["layer"], "GameOver");
    EXPECT_EQ(second["universal"]["SCORE"], 2);
    EXPECT_TRUE(second["universal"]["REWARD_PRESSED"].get<bool>());
    EXPECT_EQ(scenario::nodesOfType(second, "menu_item").size(), 7u);
    EXPECT_TRUE(scenario::nodesWithTexture(second, "freelife.png").empty());

    const json fourth = parse(scenario::readFile(dumps.file("fourth.json")));
    ASSERT_EQ(fourth["scene"]["layer"], "GameScene");
    EXPECT_EQ(fourth["universal"]["GAME_STATE"], 0);
    EXPECT_EQ(fourth["universal"]["SCORE"], 0);  // neither mode 0's last score nor SCORETWO
    EXPECT_EQ(fourth["universal"]["SCORETWO"], 1);
    EXPECT_FALSE(fourth["universal"]["REWARD_USED"].get<bool>());
    EXPECT_FALSE(fourth["universal"]["REWARD_PRESSED"].get<bool>());
    int rounds = 0;
    for (const std::string& line : r.logs()) rounds += line == "rewards video round";
    EXPECT_EQ(rounds, 1) << "only the free life taken in the mode it was earned in";
}

TEST(ResultsCycle, ReleasingAKeyOnTheResultsSceneEndsTheRun) {
    Cycle cycle;
    cycle.atResults(0, {"key"});
    const Result r = cycle.run(1, 600);
    ASSERT_EQ(Cycle::resultsFrames(r).size(), 1u);
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back()["event"], "exit");
    EXPECT_EQ(r.trace.back()["frame"].get<int>(), Cycle::resultsFrames(r)[0] + 40);
    EXPECT_EQ(r.dump["stack"].back(), "GameOver");
}

}  // namespace
