// cpp-httplib's server with a connection loop of its own, so that no client holds a thread, a
// connection slot or the shutdown longer than the bounds below.
//
// Invariants: a request's headers and body arrive within `requestSeconds` of its first byte,
// or its reads fail (the route answers 408 when it can; a request cut off in its headers is
// dropped). A client key (clientKey() of the peer) holds at most `perClient` connections at
// once; more are answered 503 and closed without reading them; trusted proxies are not
// counted. After stop() every read fails at once, answers in flight are written, and after
// `stopGraceSeconds` their writes fail too, so run() returns within that bound whatever the
// clients do. The listening socket has no SO_REUSEPORT (a busy port is an error) and a backlog
// of `backlog`.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "server/client_address.h"

namespace scores {

struct GuardDef {
    // Longest a request may take to arrive, from its first byte to its body's last (seconds).
    int requestSeconds = 10;
    // A client that sends nothing for this long is dropped (seconds).
    int readTimeoutSeconds = 10;
    int writeTimeoutSeconds = 10;
    // An idle connection is closed after this long (seconds), or after this many requests.
    int keepAliveSeconds = 5;
    int keepAliveRequests = 1000;
    // Connections one client key may hold at once.
    int perClient = 32;
    // Pending connections the kernel keeps before accept.
    int backlog = 1024;
    // After stop(), how long answers in flight may still be written (seconds).
    int stopGraceSeconds = 3;
    // Peers not counted against perClient (the proxies in front).
    TrustedProxies trusted;
};

class GuardedHttp : public httplib::Server {
public:
    explicit GuardedHttp(const GuardDef& def);
    ~GuardedHttp() override;

    // Binds `host`:`port` (0: any free port) and listens. Returns the port, or -1.
    int bindAndListen(const std::string& host, int port);
    // Makes listen_after_bind() return within stopGraceSeconds; safe from any thread. Its accept
    // loop can be stopped only once it runs: a call before that (a stop that comes just after
    // the bind) answers false, and the caller asks again until it answers true.
    bool stopAll();

    // Whether the connection of `req` gave up on a read: the request deadline passed or the
    // client sent nothing for the read time-out.
    bool timedOut(const httplib::Request& req);
    // Closes the connection of `req` after its answer (its body was not read to the end).
    void closeAfter(const httplib::Request& req);

private:
    struct Connection {
        int socket = -1;
        bool timedOut = false;
        bool closeAfter = false;
    };
    bool process_and_close_socket(socket_t sock) override;
    bool enter(const std::string& key, const std::string& peer);
    void leave(const std::string& key, const std::string& peer);
    Connection* find(const httplib::Request& req);

    GuardDef def_;
    int listenSocket_ = -1;
    std::mutex mutex_;
    bool stopping_ = false;
    std::unordered_map<std::string, int> perClient_;            // client key -> connections
    std::unordered_map<std::string, Connection*> connections_;  // "address port" -> connection
    std::condition_variable stopped_;
    bool finished_ = false;
    std::thread reaper_;          // ends writes after the grace time
    bool listenStopped_ = false;  // the accept loop told to stop (under mutex_)
};

}  // namespace scores
