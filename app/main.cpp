// The program's entry: reads the flags, picks the backend once from the backend table (a window,
// or headless with --headless), creates the engine and the application, and steps the runner
// until the run is over. Exit codes: 0 normal end; 1 a runtime failure (no display, the app could
// not start, an asked-for output not written); 2 a bad command line, script or folder, refused
// before anything runs.
#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/engine.h"
#include "platform/backends.h"
#include "platform/posix/paths.h"
#include "runner/autoplay_factory.h"
#include "runner/options.h"
#include "runner/outputs.h"
#include "runner/run.h"
#include "runner/script.h"

namespace {

int refuse(const std::string& message) {
    // Paths and values in the message may hold line breaks: the refusal stays one line.
    std::cerr << "tiltorbit: " << runner::oneLine(message) << '\n'
              << "Run 'tiltorbit --help' for the list of flags.\n";
    return 2;
}

std::uint32_t seedFromClock() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    const auto t = static_cast<unsigned long long>(ticks);
    return static_cast<std::uint32_t>(t ^ (t >> 32));
}

}  // namespace

int main(int argc, char** argv) {
    runner::Options options;
    std::string error;
    if (!runner::parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        return refuse(error);
    }
    if (options.help) {
        std::cout << runner::usage();
        return 0;
    }
    if (options.version) {
        std::cout << "tiltorbit " << TILT_VERSION << '\n';
        return 0;
    }

    // Everything the run needs from the file system is checked before anything runs.
    std::string assets = options.assets;
    if (assets.empty()) {
        assets = platform::defaultAssetsDir();
        if (assets.empty()) {
            std::string tried;
            for (const std::string& dir :
                 platform::assetsDirCandidates(platform::executableDir())) {
                tried += (tried.empty() ? "" : " or ") + dir;
            }
            return refuse("no asset folder (looked in " + (tried.empty() ? "none" : tried) +
                          "); pass --assets DIR");
        }
    } else if (!platform::isDirectory(assets)) {
        return refuse("--assets: " + assets + " is not a folder");
    }
    if (options.store && platform::isDirectory(*options.store)) {
        return refuse("--store: " + *options.store + " is a folder, not a file");
    }
    runner::Script script;
    if (!options.script.empty() && !script.load(options.script, error)) return refuse(error);
    std::unique_ptr<engine::InputSource> player;
    if (options.autoplay) {
        player = runner::createAutoplayPlayer(options.autoplayMode);
        if (!player)
            return refuse("--autoplay: the built-in player is not available in this build");
    }
    runner::RunOutputs outputs;
    if (!outputs.open(options, error)) return refuse(error);

    // The backend, once: the first row of the table of the wanted kind that opens.
    platform::BackendDef backendDef;
    backendDef.iconFile = assets + "/icon.png";
    if (options.size) {
        backendDef.pixels = {static_cast<float>(options.size->width),
                             static_cast<float>(options.size->height)};
    }
    platform::OpenedBackend opened =
        platform::openBackend(/*interactive=*/!options.headless, backendDef, error);
    if (!opened.platform) {
        std::cerr << "tiltorbit: " << error << "; run with --headless to play without a window\n";
        return 1;
    }
    const bool interactive = opened.row->interactive;
    std::unique_ptr<engine::Platform> backend = std::move(opened.platform);

    engine::EngineDef def;
    def.seed = options.seed ? *options.seed : seedFromClock();
    // Where a person plays, the store defaults to the platform's place for saved data; headless
    // it lives in memory unless --store names a file.
    std::string noStoreReason;
    if (options.store) {
        def.storeFile = *options.store;
    } else if (interactive) {
        def.storeFile = backend->persistence().defaultStorePath(noStoreReason);
    }
    def.assetsDir = assets;
    def.symbols = options.symbols;
    engine::Engine engine(std::move(backend), def);
    outputs.attach(engine, /*logHost=*/interactive);
    if (!noStoreReason.empty()) {
        engine.log().write("store: " + noStoreReason + "; best scores are kept for this run only");
    }

    GameApp* app = nativeStartupHook();
    if (!engine.launch(app)) {
        std::cerr << "tiltorbit: the application could not start\n";
        return 1;
    }

    runner::RunPlan plan;
    plan.frames =
        options.frames ? *options.frames : (interactive ? -1 : runner::kDefaultHeadlessFrames);
    if (!options.script.empty()) {
        plan.sources.push_back(&script);
        plan.script = &script;
    }
    if (player) plan.sources.push_back(player.get());
    plan.dumpFile = options.dump;
    plan.screenshotFile = options.screenshot;
    plan.outputs = &outputs;
    runner::Runner run(engine, std::move(plan));
    while (run.step()) {
    }
    return run.finish();
}
