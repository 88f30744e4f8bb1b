#include "bench/viewer_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/startup.h"
#include "app/viewer.h"
#include "engine/dump.h"
#include "platform/backends.h"
#include "platform/viewer_controls.h"

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

double residentMB() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
           (1024.0 * 1024.0);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The dump of `replayFile` played to its end, as --replay does headless.
std::string playedDump(const std::string& replayFile) {
    runner::Options options;
    options.headless = true;
    options.replay = replayFile;
    app::StartupDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    def.quietLog = true;
    def.openBackendFor = [](const runner::Options& run, std::string&) {
        platform::HeadlessDef screen;
        screen.pixels = {static_cast<float>(run.size->width), static_cast<float>(run.size->height)};
        return platform::createHeadlessPlatform(screen);
    };
    app::Startup started = app::startUp(options, std::move(def));
    if (!started.run) return "";
    while (started.run->runner().step()) {
    }
    return engine::dumpEngine(started.run->engine()).dump();
}

}  // namespace

ViewerFigures measureViewer(const std::string& replayFile, bool window, int runs, int roundTrips) {
    ViewerFigures out;
    runner::Options options;
    options.headless = !window;
    options.replay = replayFile;
    options.assets = TILT_ASSETS_DIR;
    platform::ViewerControls controls;
    app::ViewerDef def;
    def.controls = &controls;
    def.startup = [window, &controls] {
        app::StartupDef s;
        s.assetsDir = TILT_ASSETS_DIR;
        s.quietLog = true;
        s.openBackendFor = [window, &controls](const runner::Options& run, std::string& why) {
            platform::BackendDef b;
            const engine::Size size{static_cast<float>(run.size->width),
                                    static_cast<float>(run.size->height)};
            if (window) {
                b.framePixels = size;
                b.watching.on = true;
                b.watching.controls = &controls;
                b.watching.font = "Avenir.ttf";
            } else {
                b.pixels = size;
            }
            return platform::openBackend(window, b, why).platform;
        };
        return s;
    };
    app::ViewerStartup opened = app::openViewer(options, std::move(def));
    if (!opened.viewer) {
        out.error = opened.error.empty() ? "the viewer could not start" : opened.error;
        return out;
    }
    app::Viewer& viewer = *opened.viewer;
    viewer.setPaused(true);
    out.frames = viewer.frames();
    // A seek as the player makes one: asked of the bar, carried out and shown in one display
    // frame.
    auto seekTo = [&](long frame) {
        controls.ask({platform::ViewerRequest::Kind::SeekTo, frame});
        viewer.step();
    };
    std::vector<double> toEnd;
    std::vector<double> back;
    for (int i = 0; i < runs; ++i) {
        auto t0 = Clock::now();
        seekTo(out.frames);
        toEnd.push_back(msSince(t0));
        t0 = Clock::now();
        seekTo(0);
        back.push_back(msSince(t0));
    }
    out.seekEndMs = median(toEnd);
    out.seekEndFastestMs = *std::min_element(toEnd.begin(), toEnd.end());
    out.seekBackMs = median(back);
    out.roundTrips = roundTrips;
    for (int i = 0; i < roundTrips; ++i) {
        seekTo(out.frames);
        seekTo(0);
        if (i + 1 == 10) out.residentAfterFewMB = residentMB();
    }
    out.residentAfterAllMB = residentMB();
    seekTo(out.frames);
    out.sameAsPlayed = engine::dumpEngine(viewer.run().engine()).dump() == playedDump(replayFile);
    return out;
}

}  // namespace bench
