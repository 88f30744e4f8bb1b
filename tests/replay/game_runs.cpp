#include "tests/replay/game_runs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/lost_games.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "runner/autoplay_factory.h"
#include "tests/support/scenario.h"

namespace replaytest {

namespace {

// The built-in player, until a frame.
class StoppingPlayer : public engine::InputSource {
public:
    StoppingPlayer(int mode, int until)
        : player_(runner::createAutoplayPlayer(mode)), until_(until) {}
    // Adds nothing from frame until_ on: with 3000, frame 2999 is the last one played.
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override {
        if (frame < until_) player_->collect(engine, frame, out);
    }

private:
    std::unique_ptr<engine::InputSource> player_;
    int until_;
};

}  // namespace

Played play(const GameDef& def) {
    scenario::TempFolder folder;
    runner::Options options;
    options.seed = def.seed;
    if (!def.script.empty()) {
        options.script = folder.file("script.txt");
        std::ofstream(options.script) << def.script;
    }
    if (!def.store.empty()) options.store = def.store;
    options.daily = !def.daily.empty();
    options.dailyDate = def.daily;
    options.recordGames = folder.file("games");
    std::unique_ptr<StoppingPlayer> player;
    app::StartupDef startup;
    startup.assetsDir = TILT_ASSETS_DIR;
    startup.quietLog = true;
    startup.frames = def.frames;
    startup.keepBestReplays = def.keepBest;
    startup.recordRun = true;
    startup.tickets = def.tickets;
    startup.backend = platform::createHeadlessPlatform({});
    if (def.playerMode >= 0) {
        player = std::make_unique<StoppingPlayer>(def.playerMode, def.playerUntil);
        startup.sources.push_back(player.get());
    }
    bool lost = false;
    startup.engineMade = [&lost](engine::Engine& engine, game::Game&) {
        engine.trace().addObserver([&lost](const engine::TraceEvent& ev) {
            if (ev.name() == "push" && ev.json.value("scene", "") == "GameOver") lost = true;
        });
    };
    app::Startup started = app::startUp(options, std::move(startup));
    Played out;
    if (!started.run) return out;
    runner::Runner& run = started.run->runner();
    while (run.step() && !(def.untilLoss && lost)) {
    }
    out.recording = started.run->recording();
    out.lastLostGame = started.run->lastLostGame();
    out.highScore = started.run->engine().store().getInt("HIGHSCORE");
    out.highScoreTwo = started.run->engine().store().getInt("HIGHSCORETWO");
    out.frames = run.frame();
    for (int n = 1;; ++n) {
        const std::string file = app::LostGames::gameFile(options.recordGames, n);
        if (!std::filesystem::exists(file)) break;
        out.lostGames.push_back(scenario::readFile(file));
    }
    return out;
}

const Played& freeLifeChain() {
    static const Played p = [] {
        // Where the results buttons stand: a game left to fall is lost well within 800 frames.
        scenario::TempFolder folder;
        GameDef look;
        look.playerMode = -1;
        look.untilLoss = false;
        look.frames = 801;
        look.script = "10 tap 375 667\n800 dump " + folder.file("results.json") + "\n";
        play(look);
        const nlohmann::json dump =
            nlohmann::json::parse(scenario::readFile(folder.file("results.json")));
        EXPECT_EQ(dump["scene"]["layer"], "GameOver");
        auto tapOn = [&dump](int frame, const char* texture) {
            const std::vector<nlohmann::json> button = scenario::nodesWithTexture(dump, texture);
            EXPECT_EQ(button.size(), 1u) << texture;
            if (button.empty()) return std::string();
            return std::to_string(frame) + " tap " + std::to_string(button[0]["x"].get<float>()) +
                   " " + std::to_string(button[0]["y"].get<float>()) + "\n";
        };
        GameDef chain = look;
        chain.script = "10 tap 375 667\n" + tapOn(820, "freelife.png") +
                       tapOn(830, "tryagain.png") + "900 tap 375 667\n";
        chain.frames = 1800;
        return play(chain);
    }();
    return p;
}

}  // namespace replaytest
