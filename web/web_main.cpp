// The game's entry in a browser page. Loads the saved data from IndexedDB first, then creates
// the browser backend, the engine and the application, and steps the runner from the browser's
// frame call-back: each call-back runs the game frames that are due (0 on the extra call-backs
// of a fast screen) and never waits.
//
// The page may pass the game's flags as Module.arguments (the default page takes them from the
// address's "args" parameter): --seed, --autoplay, --autoplay-mode, --frames and --trace -
// (each trace line then goes to the console) are the useful ones. The store lives in the
// IndexedDB-backed save folder unless --store names another file; host messages go to the page.
//
// For the page and its tests: the page hears "tiltorbit-started" after the first frame is drawn
// and "tiltorbit-ended" when the game ends itself; tilt_dump() answers the dump of the running
// game (the same JSON as --dump).
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "engine/input_source.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "runner/autoplay_factory.h"
#include "runner/options.h"
#include "runner/outputs.h"
#include "runner/run.h"

namespace {

// Everything that lives for the page's life, made once the saves are loaded.
struct Game {
    runner::Options options;
    runner::RunOutputs outputs;
    std::unique_ptr<engine::InputSource> player;
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<runner::Runner> runner;
    bool startedTold = false;
    std::string dumpText;  // the last answer of tilt_dump()
};

Game* game = nullptr;

// One browser frame call-back.
void step() {
    const bool more = game->runner->step();
    if (!game->startedTold && game->runner->frame() > 0) {
        game->startedTold = true;
        platform::tellPage("started");
    }
    if (!more) {
        emscripten_cancel_main_loop();
        game->runner->finish();
        if (game->engine->ended()) platform::tellPage("ended");
    }
}

std::uint32_t seedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto t = static_cast<unsigned long long>(ticks);
    return static_cast<std::uint32_t>(t ^ (t >> 32));
}

void start() {
    std::string error;
    std::unique_ptr<engine::Platform> backend = platform::createWebPlatform({}, error);
    if (!backend) {
        std::fprintf(stderr, "tiltorbit: %s\n", error.c_str());
        return;
    }
    const runner::Options& options = game->options;
    engine::EngineDef def;
    def.seed = options.seed ? *options.seed : seedFromClock();
    std::string noStore;
    def.storeFile =
        options.store ? *options.store : backend->persistence().defaultStorePath(noStore);
    def.assetsDir = options.assets.empty() ? "/assets" : options.assets;
    game->engine = std::make_unique<engine::Engine>(std::move(backend), def);
    engine::Engine& e = *game->engine;
    game->outputs.attach(e, /*logHost=*/false);
    e.host().addSink([](const std::string& json) { platform::sendHostMessageToPage(json); });
    if (!e.launch(nativeStartupHook())) {
        std::fprintf(stderr, "tiltorbit: the application could not start\n");
        return;
    }
    runner::RunPlan plan;
    if (options.frames) plan.frames = *options.frames;
    if (game->player) plan.sources.push_back(game->player.get());
    game->runner = std::make_unique<runner::Runner>(e, std::move(plan));
    emscripten_set_main_loop(step, 0, 0);
}

}  // namespace

// The dump of the running game as JSON text (empty before the game has started). The text stays
// valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tilt_dump() {
    game->dumpText = game->engine ? engine::dumpEngine(*game->engine).dump() : std::string();
    return game->dumpText.c_str();
}

int main(int argc, char** argv) {
    game = new Game();  // lives as long as the page
    std::string error;
    if (!runner::parseOptions(std::vector<std::string>(argv + 1, argv + argc), game->options,
                              error) ||
        !game->outputs.open(game->options, error)) {
        std::fprintf(stderr, "tiltorbit: %s\n", error.c_str());
        return 2;
    }
    if (game->options.autoplay) {
        game->player = runner::createAutoplayPlayer(game->options.autoplayMode);
    }
    platform::mountSaves(start);
    return 0;  // the page keeps running; start() follows once the saves are loaded
}
