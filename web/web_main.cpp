// The game's entry in a browser page. Loads the saved data from IndexedDB first, then creates
// the browser backend, the engine and the application, and runs the frame loop from the
// browser's frame call-back: each call-back runs the game frames that are due (0 on the extra
// call-backs of a fast screen) and never waits.
//
// The page may pass the game's flags as Module.arguments (the default page takes them from the
// address's "args" parameter): --seed, --autoplay, --autoplay-mode, --frames and --trace -
// (each trace line then goes to the console) are the useful ones. The store always lives in the
// IndexedDB-backed save folder, and host messages always go to the page.
#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "platform/web/web_page.h"
#include "platform/web/web_platform.h"
#include "runner/autoplay_factory.h"
#include "runner/options.h"
#include "runner/outputs.h"

namespace {

// Everything that lives for the page's life, made once the saves are loaded.
struct Game {
    runner::Options options;
    runner::RunOutputs outputs;
    std::unique_ptr<runner::InputSource> player;
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::InputEvent> input;
    int frame = 0;
};

Game* game = nullptr;

bool more() {
    return !game->engine->ended() && (!game->options.frames || game->frame < *game->options.frames);
}

// One browser frame call-back.
void step() {
    engine::Engine& e = *game->engine;
    const int due = e.platform().waitForFrames();
    for (int i = 0; i < due && more(); ++i) {
        game->input.clear();
        if (game->player) game->player->collect(e, game->frame, game->input);
        e.tick(game->input);
        ++game->frame;
    }
    if (!more()) {
        emscripten_cancel_main_loop();
        if (e.ended()) platform::tellPageGameEnded();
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
    engine::EngineDef def;
    def.seed = game->options.seed ? *game->options.seed : seedFromClock();
    def.storeFile = std::string(platform::kSaveFolder) + "/store.json";
    def.assetsDir = "/assets";
    game->engine = std::make_unique<engine::Engine>(std::move(backend), def);
    engine::Engine& e = *game->engine;
    game->outputs.attach(e, /*logHost=*/false);
    e.host().addSink([](const std::string& json) { platform::sendHostMessageToPage(json); });
    // Every flush of the store is written through to IndexedDB.
    e.trace().addObserver([](const engine::TraceEvent& ev) {
        if (ev.name() == "store_flush") platform::persistSaves();
    });
    if (!e.launch(nativeStartupHook())) {
        std::fprintf(stderr, "tiltorbit: the application could not start\n");
        return;
    }
    emscripten_set_main_loop(step, 0, 0);
}

}  // namespace

int main(int argc, char** argv) {
    game = new Game();  // lives as long as the page
    std::string error;
    if (!runner::parseOptions(std::vector<std::string>(argv + 1, argv + argc), game->options,
                              error) ||
        !game->outputs.open(game->options, error)) {
        std::fprintf(stderr, "tiltorbit: %s\n", error.c_str());
        return 2;
    }
    if (game->options.autoplay) game->player = runner::createAutoplayPlayer(game->options.autoplayMode);
    platform::mountSaves(start);
    return 0;  // the page keeps running; start() follows once the saves are loaded
}
