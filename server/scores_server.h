// The score server's HTTP side: the protocol of docs/scores.md over cpp-httplib.
//
//   POST /api/tickets         -> 201 {"ticket", "seed", "expires"}: the next game's seed;
//                             {"daily": true} -> the same and "date": a daily ticket of the
//                             server's UTC day, its seed the day's
//   POST /api/scores          {"name", "mode", "replay"} -> 201 {"id", "score", "rank", "state"}
//                             (and "daily": {"date", "attempt", "rank"} for a daily game)
//   GET  /api/top?mode=M&limit=N   -> {"mode", "scores": [{"rank","name","score","id","when"}]}
//                             (from memory: fresh after each game stored here, at most
//                             topMaxAge old for games stored by other servers)
//   GET  /api/daily?date=D&mode=M  -> {"date", "mode", "seed", "entries": [{"rank","name",
//                             "score","id"}]}: the best ten ranked attempts of that day and mode
//                             (date defaults to the server's UTC day)
//   GET  /api/replays/ID      the stored replay's text
//   GET  /api/health          {"status": "ok", ...}, 503 when the database does not answer or
//                             cannot write
//   GET  /metrics             the server's counts in Prometheus' text format (server/metrics.h)
//   GET  /...                 with a site folder: its files (the browser build), from memory,
//                             compressed once, with ETag and Last-Modified (304 when unchanged)
//
// Invariants: a score is stored only after its replay was played by the verification pool and
// ended in a lost game of the mode asked for; the score stored is the one the replay reached.
// Every refusal is a 4xx or 5xx status with {"error": "<one line>"} and stores nothing. Every
// request writes exactly one line to the log, naming the client (behind a trusted proxy, the
// address it forwarded), which is also what the rate limit counts. The server keeps no state of
// its own beyond the rate limiter, so any number of them can share one database.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>

#include "server/client_address.h"
#include "server/rate_limiter.h"

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace scores {

class GuardedHttp;
class Keepers;
class ScoreStore;
class ServerMetrics;
class SiteCache;
class TopCache;
class VerifyPool;

struct ServerDef {
    // Longest request body taken, in bytes (a replay's text escaped inside JSON).
    std::size_t maxBodyBytes = 1024 * 1024;
    // Longest replay taken, in bytes of its text.
    std::size_t maxReplayBytes = 256 * 1024;
    // Longest top list one request may ask for; the default when none is asked.
    int maxTopLimit = 100;
    int defaultTopLimit = 10;
    // Submissions per client (clientKey(): an IPv4 address, an IPv6 /64).
    RateLimitDef rateLimit;
    // A client that sends nothing for this long is dropped (seconds).
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    int keepAliveSeconds = 5;
    // A request's headers and body must arrive within this long of its first byte (seconds):
    // a slow body is answered 408, slow headers are dropped.
    int requestSeconds = 10;
    // Threads that serve connections: each holds one connection while it lasts (an idle one is
    // closed after keepAliveSeconds); more connections wait for a thread.
    int httpThreads = 128;
    // Connections one client (an IPv4 address, an IPv6 /64) may hold at once; more get 503.
    int connectionsPerClient = 32;
    // Connections the kernel queues before they are accepted.
    int listenBacklog = 1024;
    // The game's modes are 0 .. modes - 1; a submission of another is refused before playing.
    int modes = 2;
    // Proxies whose X-Forwarded-For / Forwarded name the client; none: the peer is the client.
    TrustedProxies trustedProxies;
    // After a game could not be stored (the database failed to write), health answers 503
    // for this long (seconds).
    int writeFailureSeconds = 30;
    // The top lists are answered from memory: refreshed after each game this server stores,
    // and after this long at the latest (games stored by other servers on the database).
    std::chrono::milliseconds topMaxAge{1000};
    // Folder served at "/" (index.html, the .js, .wasm and .data files); empty: none.
    std::string siteDir;
    // Names, bans, review states and senders (server/keepers.h); must outlive the server.
    // Null: names are nobody's and nothing is traced (tests of other parts).
    Keepers* keepers = nullptr;
    // Days a game's sender (keyed hash) and device are kept; older ones are forgotten at start
    // and once a day after.
    int keepSenderDays = 30;
    // Whether a game must come with a ticket (server/tickets.h) to be ranked; one without is
    // then stored as unranked. Default off: a game without a ticket is ranked on its figures.
    bool requireTickets = false;
};

class ScoresServer {
public:
    // `store`, `pool` and `log` must outlive the server.
    ScoresServer(const ServerDef& def, ScoreStore& store, VerifyPool& pool, std::ostream& log);
    ~ScoresServer();
    ScoresServer(const ScoresServer&) = delete;
    ScoresServer& operator=(const ScoresServer&) = delete;

    // Binds `host`:`port` (0: any free port). Returns the port, or -1 when it cannot bind.
    int bind(const std::string& host, int port);
    // Serves until stop(); call after bind().
    void run();
    // Makes run() return (within a few seconds, whatever the clients do); safe from any thread.
    // False when run() has not begun to serve yet: the stop did not take, and is to be asked again.
    bool stop();

private:
    void routes();
    // Takes a submission's body from the client at `sender` (its address, as the log names it).
    void submit(const std::string& text, const std::string& sender, httplib::Response& res);
    std::string clientOf(const httplib::Request& req) const;
    void logRequest(const std::string& address, const std::string& method, const std::string& path,
                    int status, std::size_t bytes, const std::string& error);
    // Forgets senders older than def_.keepSenderDays, at most once a day.
    void purgeSenders();

    ServerDef def_;
    ScoreStore& store_;
    VerifyPool& pool_;
    std::ostream& log_;
    std::mutex logMutex_;
    RateLimiter limiter_;
    // When a game last failed to be stored (steady clock, ns); 0: never.
    std::atomic<long long> lastWriteFailure_{0};
    RateLimiter ticketLimiter_;
    std::unique_ptr<GuardedHttp> http_;
    std::unique_ptr<SiteCache> site_;  // the site's files, compressed once; null: no site
    std::unique_ptr<ServerMetrics> metrics_;
    std::unique_ptr<TopCache> top_;       // the top lists' answers
    std::atomic<long long> purgedAt_{0};  // when senders were last purged, seconds since 1970
};

}  // namespace scores
