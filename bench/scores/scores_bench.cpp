// The score server's benchmarks, one table on standard output:
//   cmake --build build --target scores_bench && ./build/bench/scores/tiltorbit_scores_bench
// - GET /api/top (ten rows of a mode with 2,000 games) served per second on loopback, with
//   SQLite and with PostgreSQL (a scratch cluster): the server is a separate process pinned to
//   one core (the database's own processes are not pinned), the clients are keep-alive
//   connections on other threads, the count is of 200 answers in a fixed time.
// - verifications per second per core of ten-minute games, when the binary's verifier is built
//   in (see bench/scores/verify_rate.h).
#include <httplib.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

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
