// A small HTTP/1.1 load generator for loopback benchmarks: keep-alive connections that each
// send one GET, read its answer (Content-Length bodies) and send the next, on a few threads
// with epoll. Bounded: it stops after `requests` answers or `seconds`, whichever comes first.
#pragma once

#include <string>
#include <vector>

namespace bench {

struct LoadDef {
    int port = 0;
    // The request target, e.g. "/api/top?mode=0&limit=10".
    std::string target;
    int connections = 200;
    int threads = 4;
    // Cores the generator's threads run on (empty: any).
    std::vector<int> cpus;
    long requests = 200000;
    double seconds = 20;
};

struct LoadResult {
    long answers = 0;   // answers with status 200
    long failures = 0;  // other statuses, or connections lost
    double seconds = 0;
    double perSecond = 0;
    // Latency of one request, from its send to its answer's last byte (milliseconds).
    double p50 = 0, p99 = 0, max = 0;
};

LoadResult runLoad(const LoadDef& def);

}  // namespace bench
