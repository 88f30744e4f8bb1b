#include "server/run_scores.h"

#include <malloc.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/posix/paths.h"
#include "server/admin.h"
#include "server/backup.h"
#include "server/client_address.h"
#include "server/keepers.h"
#include "server/options.h"
#include "server/score_store.h"
#include "server/scores_server.h"
#include "server/verify_pool.h"

namespace scores {

namespace {

// Malloc arenas the server's threads share (glibc's M_ARENA_MAX).
constexpr int kMallocArenas = 4;

// "sqlite:<data folder>/scores.sqlite", the folder made when missing; empty with `why` set
// when there is no data folder.
std::string defaultDatabase(std::string& why) {
    const std::string store = platform::defaultStorePath(why);
    if (store.empty()) return "";
    const std::filesystem::path folder = std::filesystem::path(store).parent_path();
    std::error_code ec;
    // A folder that already exists is not an error, and with `ec` passed a failure is reported
    // there instead of thrown.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        why = "cannot make the data folder " + folder.string() + ": " + ec.message();
        return "";
    }
    return "sqlite:" + (folder / "scores.sqlite").string();
}

}  // namespace

int runScores(int argc, char** argv, const MakeVerifier& makeVerifier) {
    if (argc > 1 && std::string(argv[1]) == "backup") {
        return runBackup(std::vector<std::string>(argv + 2, argv + argc), defaultDatabase,
                         std::cout, std::cerr);
    }
    if (argc > 1 && std::string(argv[1]) == "admin") {
        return runAdmin(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr);
    }
    Options options;
    std::string error;
    if (!parseOptions(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
        std::cerr << "tiltorbit-scores: " << error << "\n" << usage();
        return 2;
    }
    if (options.help) {
        std::cout << usage();
        return 0;
    }
    if (options.db.empty()) {
        options.db = defaultDatabase(error);
        if (options.db.empty()) {
            std::cerr << "tiltorbit-scores: " << error << "; give --db sqlite:FILE\n";
            return 1;
        }
    }

    // SIGINT and SIGTERM are taken by one thread with sigwait, so they must be blocked in every
    // thread: block them before any other thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // glibc gives each thread that allocates its own arena, up to 8 per core, and keeps what
    // they grew to: with over a hundred threads the server's memory climbs with every game it
    // plays. A few arenas keep it flat (docs/scores.md); MALLOC_ARENA_MAX still overrides.
    if (std::getenv("MALLOC_ARENA_MAX") == nullptr) mallopt(M_ARENA_MAX, kMallocArenas);

    std::unique_ptr<ScoreStore> store;
    std::unique_ptr<Keepers> keepers;
    try {
        StoreDef storeDef;
        storeDef.connections = options.connections;
        store = openStore(options.db, storeDef);
        keepers = openKeepers(options.db);
        // Senders older than their stated time are forgotten at start (and daily after).
        keepers->purge(static_cast<long long>(std::time(nullptr)) -
                       static_cast<long long>(ServerDef{}.keepSenderDays) * 86400);
    } catch (const std::exception& e) {
        std::cerr << "tiltorbit-scores: " << e.what() << "\n";
        return 1;
    }

    VerifyPoolDef poolDef;
    poolDef.workers = static_cast<unsigned>(options.workers);
    poolDef.queueLimit = static_cast<std::size_t>(options.queue);
    Verifier verifier;
    try {
        verifier = makeVerifier(options);
    } catch (const std::exception& e) {
        std::cerr << "tiltorbit-scores: " << e.what() << "\n";
        return 1;
    }
    VerifyPool pool(poolDef, std::move(verifier));

    ServerDef serverDef;
    serverDef.siteDir = options.site;
    serverDef.keepers = keepers.get();
    serverDef.requireTickets = options.requireTickets;
    serverDef.rateLimit.perMinute = options.rate;
    serverDef.rateLimit.burst = std::max(1, options.rate / 3);
    serverDef.httpThreads = options.threads;
    serverDef.connectionsPerClient = options.perClient;
    std::vector<Network> proxies;
    for (const std::string& cidr : options.trustProxy) proxies.push_back(*parseNetwork(cidr));
    serverDef.trustedProxies = TrustedProxies(std::move(proxies));
    std::unique_ptr<ScoresServer> server;
    try {
        server = std::make_unique<ScoresServer>(serverDef, *store, pool, std::cerr);
    } catch (const std::exception& e) {
        std::cerr << "tiltorbit-scores: " << e.what() << "\n";
        return 2;
    }
    const int port = server->bind(options.host, options.port);
    if (port < 0) {
        std::cerr << "tiltorbit-scores: cannot listen on " << options.host << ":" << options.port
                  << " (" << std::strerror(errno)
                  << "; another server may have the port, or it is not an address here)\n";
        return 1;
    }
    std::string shown = options.db;
    const std::size_t at = shown.find('@');
    const std::size_t scheme = shown.find("://");
    if (at != std::string::npos && scheme != std::string::npos) {
        shown = shown.substr(0, scheme + 3) + "..." + shown.substr(at);  // no password in logs
    }
    const bool v6 = options.host.find(':') != std::string::npos;
    std::cout << "tiltorbit-scores: listening on http://" << (v6 ? "[" : "") << options.host
              << (v6 ? "]" : "") << ":" << port << " (" << shown << ")" << std::endl;

    std::atomic<bool> done{false};
    std::thread waiter([&] {
        const timespec tick{0, 200 * 1000 * 1000};
        while (!done) {
            if (sigtimedwait(&stopSignals, nullptr, &tick) > 0) {
                // A stop that comes between the bind and the serving (a supervisor's or a
                // test's, at once) takes only once the server serves: asked again until then.
                while (!server->stop() && !done) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return;
            }
        }
    });
    server->run();
    done = true;
    waiter.join();
    return 0;
}

}  // namespace scores
