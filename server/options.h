// tiltorbit-scores' command line.
//
//   tiltorbit-scores [--listen HOST:PORT] [--db sqlite:FILE|postgresql://...] [--site DIR]
//                    [--workers N] [--queue N] [--rate N] [--connections N] [--assets DIR]
//                    [--threads N] [--per-client N] [--trust-proxy CIDR[,CIDR...]]
//                    [--tickets required|optional]
//
// Each flag takes its value as the next argument or after "=". Anything not understood is an
// error naming the problem; the caller prints it with the usage and exits with code 2.
#pragma once

#include <string>
#include <vector>

namespace scores {

struct Options {
    // Address to listen on; port 0 picks a free one (printed at start).
    std::string host = "127.0.0.1";
    int port = 8080;
    // Database URL; empty: "sqlite:" + scores.sqlite in the game's data folder.
    std::string db;
    // Folder of the browser build to serve at "/"; empty: none.
    std::string site;
    // Verification workers; 0: one per core.
    int workers = 0;
    // Replays that may wait for a worker before submissions get 503.
    int queue = 64;
    // Submissions a minute per client (an IPv4 address, an IPv6 /64; burst: a third of it, at
    // least 1); 0: no limit.
    int rate = 30;
    // PostgreSQL connections kept open.
    int connections = 4;
    // The game's assets for the verifier; empty: the ones the game's binaries find.
    std::string assets;
    // Threads serving connections.
    int threads = 128;
    // Connections one client (IPv4 address, IPv6 /64) may hold at once.
    int perClient = 32;
    // Networks of the proxies whose X-Forwarded-For / Forwarded are believed (repeatable,
    // comma-separated); none by default.
    std::vector<std::string> trustProxy;
    // Whether a game needs a ticket to be ranked ("--tickets required"); default optional.
    bool requireTickets = false;
    bool help = false;
};

// Parses `args` (without the program name). Returns false with `error` set on a bad command line.
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// The usage text, one flag a line.
std::string usage();

}  // namespace scores
