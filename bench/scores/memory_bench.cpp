// The score server's memory over many games, and what the text-metrics table read once saves:
//   cmake --build build --target scores_bench && ./build/bench/scores/tiltorbit_scores_memory_bench
//   [--games N] [--server PATH]
// - A short genuine game is recorded by the game binary; N (default 10,000) different replays of
//   it (each from saved records with another count of games played, which the game only shows,
//   so each is another replay of the same game) go to tiltorbit-scores (SQLite, one worker per
//   core, no rate limit) from 16 clients; the server's resident memory (VmRSS) is read as they
//   go. Once with the server's own malloc arena limit and once with MALLOC_ARENA_MAX=64 (about
//   glibc's default here), for comparison. --server runs another build's binary instead.
// - The short game verified in-process, reading the asset folder's table on each call and with
//   one VerifyAssets shared.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/verify.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The short scripted game of the scores bench, the replay of its one game (--record-games).
std::string shortGame(const TempDir& dir) {
    const std::string script = dir.file("short.txt");
    std::ofstream(script) << "30 tap 375 667\n80 tap 375 667\n95 tap 375 667\n";
    const std::string command = std::string(TILT_BINARY) + " --headless --seed 3 --assets '" +
                                TILT_ASSETS_DIR + "' --script '" + script +
                                "' --frames 300 --record-games '" + dir.file("games") +
                                "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "the game binary failed to record\n");
        std::exit(1);
    }
    return slurp(dir.file("games/game-1.replay"));
}

// The `i`th variant: the same game from saved records that differ in a count the game only
// shows (games played), so each is another replay with the same score.
std::string variant(const std::string& game, int i) {
    const std::string empty = "#replay store {}";
    const std::size_t at = game.find(empty);
    if (at == std::string::npos) {
        std::fprintf(stderr, "the short game's replay has no empty store line\n");
        std::exit(1);
    }
    std::string out = game;
    out.replace(at, empty.size(), "#replay store {\"GAMESPLAYED\":" + std::to_string(i) + "}");
    return out;
}

long residentKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return -1;
}

struct Run {
    std::vector<std::pair<int, long>> samples;  // games answered, VmRSS in KB
    int stored = 0;
    int refused = 0;
    double seconds = 0;
};

Run sendGames(const std::string& server, const std::string& game, int games, const TempDir& dir,
              const std::string& tag) {
    scores_test::ServerProcess process(server,
                                       {"--db", "sqlite:" + dir.file(tag + ".sqlite"), "--rate",
                                        "0", "--queue", "1000", "--assets", TILT_ASSETS_DIR},
                                       dir.file(tag + ".log"));
    Run run;
    run.samples.push_back({0, residentKb(process.pid())});
    std::atomic<int> next{0};
    std::atomic<int> answered{0};
    std::atomic<int> stored{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    const auto t0 = Clock::now();
    for (int k = 0; k < 16; ++k) {
        clients.emplace_back([&] {
            httplib::Client c("127.0.0.1", process.port());
            c.set_read_timeout(120, 0);
            for (int i = next++; i < games; i = next++) {
                const std::string body =
                    json{{"name", "p"}, {"mode", 0}, {"replay", variant(game, i)}}.dump();
                auto r = c.Post("/api/scores", body, "application/json");
                if (r && r->status == 201) {
                    ++stored;
                } else {
                    if (refused++ == 0 && r)
                        std::fprintf(stderr, "  refused: %s\n", r->body.c_str());
                }
                ++answered;
            }
        });
    }
    int sampleAt = 500;
    while (answered < games) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (answered >= sampleAt) {
            run.samples.push_back({answered.load(), residentKb(process.pid())});
            sampleAt = sampleAt < 2000 ? sampleAt * 2 : sampleAt + 2000;
        }
    }
    for (std::thread& t : clients) t.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    run.samples.push_back({games, residentKb(process.pid())});
    run.stored = stored;
    run.refused = refused;
    return run;
}

double verifyMs(const std::string& game, int n, const replay::VerifyAssets* assets) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
        const replay::Verdict v = assets != nullptr ? replay::verify(game, {}, *assets)
                                                    : replay::verify(game, {}, TILT_ASSETS_DIR);
        if (!v.accepted) {
            std::fprintf(stderr, "the short game was refused: %s\n", v.reason.c_str());
            std::exit(1);
        }
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / n;
}

}  // namespace

int main(int argc, char** argv) {
    int games = 10000;
    std::string server = TILT_SCORES_BINARY;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--games") games = std::atoi(argv[i + 1]);
        if (flag == "--server") server = argv[i + 1];
    }
    TempDir dir;
    const std::string game = shortGame(dir);

    const replay::VerifyAssets assets(TILT_ASSETS_DIR);
    verifyMs(game, 5, &assets);  // warm up
    const double folder = verifyMs(game, 100, nullptr);
    const double shared = verifyMs(game, 100, &assets);

    std::printf("| measurement | value |\n|---|---:|\n");
    std::printf("| verify the short game, the folder's table read each call | %.2f ms |\n", folder);
    std::printf("| verify the short game, one VerifyAssets shared | %.2f ms |\n", shared);
    std::fflush(stdout);
    struct Setting {
        const char* what;
        const char* arenaMax;  // nullptr: the server's own
    };
    for (const Setting& s :
         {Setting{"the server's own arena limit", nullptr}, Setting{"MALLOC_ARENA_MAX=64", "64"}}) {
        std::fprintf(stderr, "%d games, %s ...\n", games, s.what);
        if (s.arenaMax != nullptr) {
            setenv("MALLOC_ARENA_MAX", s.arenaMax, 1);
        } else {
            unsetenv("MALLOC_ARENA_MAX");
        }
        const Run run = sendGames(server, game, games, dir, s.arenaMax ? "default" : "own");
        std::string curve;
        for (const auto& [n, kb] : run.samples) {
            curve += (curve.empty() ? "" : ", ") + std::to_string(n) + ": " +
                     std::to_string(kb / 1024) + " MB";
        }
        std::printf("| VmRSS by games answered, %s (%d stored, %d refused, %.1f s) | %s |\n",
                    s.what, run.stored, run.refused, run.seconds, curve.c_str());
        std::fflush(stdout);
    }
    unsetenv("MALLOC_ARENA_MAX");
    return 0;
}
