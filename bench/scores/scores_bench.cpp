// The score server's benchmarks, one table on standard output:
//   cmake --build build --target scores_bench && ./build/bench/scores/tiltorbit_scores_bench
// - GET /api/top (ten rows of a mode with 2,000 games) served per second on loopback, with
//   SQLite and with PostgreSQL (a scratch cluster): the server is a separate process pinned to
//   one core (the database's own processes are not pinned), the clients are keep-alive
//   connections on other threads, the count is of 200 answers in a fixed time.
// - verifications per second of ten-minute games in each mode (the built-in player for 36,000
//   frames, then taps it cannot keep up with make it lose; recorded by the game binary): on one
//   thread, and on the server's verification pool with one worker per core; and a short scripted
//   game, for what every verification costs whatever its length. Each game is the replay of that
//   one game (--record-games), verified as the server does: one text-metrics table shared
//   (replay::VerifyAssets).
#include <httplib.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay/verify.h"
#include "server/verify_pool.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

struct Row {
    std::string what;
    std::string value;
    std::string goal;
};
std::vector<Row> g_rows;

// Adds 2,000 games to mode 0 through the server.
void seed(int port) {
    httplib::Client c("127.0.0.1", port);
    for (int i = 0; i < 2000; ++i) {
        const std::string body =
            json{{"name", "player " + std::to_string(i % 97)},
                 {"mode", 0},
                 {"replay", scores_test::fakeReplay(0, (i * 37) % 500, std::to_string(i))}}
                .dump();
        auto r = c.Post("/api/scores", body, "application/json");
        if (!r || r->status != 201) {
            std::fprintf(stderr, "seeding failed at game %d\n", i);
            std::exit(1);
        }
    }
}

// GET /api/top answers per second with `clients` keep-alive connections for `seconds`.
double topPerSecond(int port, int clients, double seconds) {
    std::atomic<long> ok{0};
    std::atomic<long> failed{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int k = 0; k < clients; ++k) {
        threads.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            while (!go) std::this_thread::yield();
            const auto end = Clock::now() + std::chrono::duration<double>(seconds);
            while (Clock::now() < end) {
                auto r = c.Get("/api/top?mode=0&limit=10");
                if (r && r->status == 200) {
                    ++ok;
                } else {
                    ++failed;
                }
            }
        });
    }
    const auto t0 = Clock::now();
    go = true;
    for (auto& t : threads) t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    if (failed > 0) std::fprintf(stderr, "  %ld requests failed\n", failed.load());
    return static_cast<double>(ok) / elapsed;
}

void measureTop(const std::string& kind, const std::string& db, const TempDir& dir,
                double seconds) {
    std::fprintf(stderr, "GET /api/top with %s ...\n", kind.c_str());
    // The server on core 0 alone (set in the child before it runs).
    scores_test::ServerProcess server(TILT_SCORES_FAKE,
                                      {"--db", db, "--rate", "0", "--workers", "1"},
                                      dir.file(kind + ".log"), 0);
    seed(server.port());
    topPerSecond(server.port(), 4, 0.5);  // warm up
    const double rate = topPerSecond(server.port(), 8, seconds);
    char value[64];
    std::snprintf(value, sizeof value, "%.0f", rate);
    g_rows.push_back({"GET /api/top?mode=0&limit=10 per second, " + kind + ", server on one core",
                      value, rate >= 5000 ? ">= 5,000 (met)" : ">= 5,000 (not met)"});
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int runGame(const std::vector<std::string>& args) {
    std::string command = TILT_BINARY;
    for (const std::string& a : args) command += " '" + a + "'";
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// A ten-minute game of `mode` recorded by the game binary: the built-in player plays, a script
// makes it lose after 36,000 frames of play; the replay of that one game (--record-games).
std::string tenMinuteGame(int mode, const TempDir& dir) {
    const int from = 36000 + (mode == 1 ? 130 : 30);  // after the title (and mode 1's switch)
    std::string script;
    for (int f = from; f < from + 400; f += 2) {
        script += std::to_string(f) + " tap " + (f % 4 == 0 ? "600" : "100") + " 667\n";
    }
    const std::string scriptFile = dir.file("disrupt.txt");
    std::ofstream(scriptFile) << script;
    const std::string trace = dir.file("trace.jsonl");
    const std::vector<std::string> common = {
        "--headless",         "--seed",   "11",      "--assets", TILT_ASSETS_DIR, "--autoplay-mode",
        std::to_string(mode), "--script", scriptFile};
    std::vector<std::string> first = common;
    first.insert(first.end(), {"--frames", std::to_string(from + 2000), "--trace", trace});
    runGame(first);
    // The frame of the loss that counts: the first in mode 0, the second in mode 1.
    int wanted = mode == 1 ? 2 : 1;
    long loss = -1;
    std::istringstream lines(readAll(trace));
    for (std::string line; std::getline(lines, line);) {
        const json e = json::parse(line, nullptr, false);
        if (e.is_object() && e.value("event", "") == "push" && e.value("scene", "") == "GameOver" &&
            --wanted == 0) {
            loss = e.value("frame", -1L);
            break;
        }
    }
    if (loss < 36000) {
        std::fprintf(stderr, "no ten-minute game in mode %d (loss at %ld)\n", mode, loss);
        std::exit(1);
    }
    const std::string games = dir.file("games-" + std::to_string(mode));
    std::vector<std::string> second = common;
    second.insert(second.end(), {"--frames", std::to_string(loss + 1), "--record-games", games});
    runGame(second);
    return readAll(games + (mode == 1 ? "/game-2.replay" : "/game-1.replay"));
}

void measureVerify(int mode, const TempDir& dir, bool quick, const replay::VerifyAssets& assets) {
    std::fprintf(stderr, "verifying a ten-minute game of mode %d ...\n", mode);
    const std::string text = tenMinuteGame(mode, dir);
    const replay::Verdict check = replay::verify(text, {}, assets);
    if (!check.accepted) {
        std::fprintf(stderr, "the ten-minute game was refused: %s\n", check.reason.c_str());
        std::exit(1);
    }
    char value[96];
    const std::string m = "mode " + std::to_string(mode);
    std::snprintf(value, sizeof value, "%zu (%ld frames, score %d)", text.size(), check.frames,
                  check.score);
    g_rows.push_back({"ten-minute game's replay, " + m + ", bytes", value, "<= 65,536"});

    const int n = quick ? 5 : 20;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) replay::verify(text, {}, assets);
    const double one = std::chrono::duration<double>(Clock::now() - t0).count() / n;
    std::snprintf(value, sizeof value, "%.1f ms (%.1f a second)", one * 1000, 1 / one);
    g_rows.push_back({"verify a ten-minute game, " + m + ", one thread", value,
                      one <= 0.1 ? "<= 100 ms (met)" : "<= 100 ms (not met)"});

    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    scores::VerifyPool pool(scores::VerifyPoolDef{cores, 100000}, [&assets](const std::string& t) {
        const replay::Verdict v = replay::verify(t, {}, assets);
        scores::Verdict out;
        out.accepted = v.accepted;
        return out;
    });
    const int jobs = static_cast<int>(cores) * (quick ? 3 : 10);
    std::vector<std::future<scores::Verdict>> pending;
    t0 = Clock::now();
    for (int i = 0; i < jobs; ++i) pending.push_back(*pool.submit(text));
    for (auto& p : pending) p.get();
    const double all = std::chrono::duration<double>(Clock::now() - t0).count();
    std::snprintf(value, sizeof value, "%.1f (%.1f a core)", jobs / all, jobs / all / cores);
    g_rows.push_back({"ten-minute games verified a second, " + m + ", pool of " +
                          std::to_string(cores) + " workers",
                      value, ""});
}

// The fixed cost of a verification: a scripted game lost after a few seconds, verified with the
// table shared as the server does (and reading it each time, for comparison).
void measureShortGame(const TempDir& dir, bool quick, const replay::VerifyAssets& assets) {
    std::fprintf(stderr, "verifying a short game ...\n");
    const std::string scriptFile = dir.file("short.txt");
    std::ofstream(scriptFile) << "30 tap 375 667\n80 tap 375 667\n95 tap 375 667\n";
    runGame({"--headless", "--seed", "3", "--assets", TILT_ASSETS_DIR, "--script", scriptFile,
             "--frames", "300", "--record-games", dir.file("short")});
    const std::string text = readAll(dir.file("short/game-1.replay"));
    const replay::Verdict check = replay::verify(text, {}, assets);
    if (!check.accepted) {
        std::fprintf(stderr, "the short game was refused: %s\n", check.reason.c_str());
        std::exit(1);
    }
    const int n = quick ? 20 : 100;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) replay::verify(text, {}, assets);
    const double one = std::chrono::duration<double>(Clock::now() - t0).count() / n;
    t0 = Clock::now();
    for (int i = 0; i < n; ++i) replay::verify(text, {}, assets.dir());
    const double reading = std::chrono::duration<double>(Clock::now() - t0).count() / n;
    char value[64];
    std::snprintf(value, sizeof value, "%.2f ms (the table read each time: %.2f ms)", one * 1000,
                  reading * 1000);
    g_rows.push_back({"verify a short game (scripted), one thread", value, ""});
}

}  // namespace

int main(int argc, char** argv) {
    const bool quick = argc > 1 && std::string(argv[1]) == "--quick";
    const double seconds = quick ? 1.0 : 5.0;
    // The clients stay off the server's core.
    cpu_set_t others;
    CPU_ZERO(&others);
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    for (long i = 1; i < cores; ++i) CPU_SET(static_cast<int>(i), &others);
    if (cores > 1) sched_setaffinity(0, sizeof others, &others);

    TempDir dir;
    // The text-metrics table read once, as the server reads it.
    const replay::VerifyAssets assets(TILT_ASSETS_DIR);
    measureShortGame(dir, quick, assets);
    measureVerify(0, dir, quick, assets);
    measureVerify(1, dir, quick, assets);
    measureTop("SQLite", "sqlite:" + dir.file("scores.sqlite"), dir, seconds);
    if (scores_test::postgres() != nullptr) {
        measureTop("PostgreSQL", scores_test::newDatabase("postgresql", dir.path()), dir, seconds);
    } else {
        std::fprintf(stderr, "PostgreSQL is not installed: its row is left out\n");
    }

    std::printf("| measurement | value | goal |\n|---|---:|---|\n");
    for (const Row& r : g_rows) {
        std::printf("| %s | %s | %s |\n", r.what.c_str(), r.value.c_str(), r.goal.c_str());
    }
    return 0;
}
