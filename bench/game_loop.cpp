#include "bench/game_loop.h"

#include <chrono>

#include "platform/backends.h"

namespace bench {

using Clock = std::chrono::steady_clock;

void TimedPlayer::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    if (replay != nullptr) {
        const auto& events = replay->events;
        while (next_ < events.size() && events[next_].first <= frame) {
            if (events[next_].first == frame) out.push_back(events[next_].second);
            ++next_;
        }
        return;
    }
    const std::size_t from = out.size();
    if (total == nullptr) {
        player_.collect(engine, frame, out);
    } else {
        const auto t0 = Clock::now();
        player_.collect(engine, frame, out);
        *total += std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    }
    if (record != nullptr) {
        for (std::size_t i = from; i < out.size(); ++i) record->events.emplace_back(frame, out[i]);
    }
}

GameLoop::GameLoop(std::uint32_t seed, player::AutoplayDef def,
                   std::unique_ptr<engine::Platform> platform, engine::InputSource* extra)
    : player_(std::move(def)) {
    runner::Options options;
    options.headless = true;
    options.seed = seed;
    app::StartupDef startup;
    startup.backend = platform ? std::move(platform) : platform::createHeadlessPlatform({});
    startup.assetsDir = TILT_ASSETS_DIR;
    startup.frames = -1;  // the benchmark decides when to stop
    startup.quietLog = true;
    startup.sources.push_back(&timed_);
    if (extra != nullptr) startup.sources.push_back(extra);
    run_ = app::startUp(options, std::move(startup)).run;
}

GameLoop::~GameLoop() {
    run_.reset();
}

void GameLoop::frame() {
    run_->runner().step();
}

void GameLoop::timedFrame(double& playerNs, double& tickNs) {
    double player = 0.0;
    timed_.total = &player;
    const auto t0 = Clock::now();
    run_->runner().step();
    const double whole = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    timed_.total = nullptr;
    // Added rather than assigned, so a caller can sum many frames: a step of 900 ns with 200 in
    // the player adds 200 here and 700 below.
    playerNs += player;
    tickNs += whole - player;
}

player::AutoplayDef silentPlayer(int mode, int loseAtScore) {
    player::AutoplayDef def;
    def.mode = mode;
    def.loseAtScore = loseAtScore;
    def.report = [](const std::string&) {};
    return def;
}

}  // namespace bench
