#include "server/guarded_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace scores {

namespace {

using Clock = std::chrono::steady_clock;

void addressOf(const sockaddr_storage& a, std::string& ip, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
        port = ntohs(v6.sin6_port);
    }
    ip = text;
    // An IPv4 client of a dual-stack socket is that IPv4 address.
    if (ip.rfind("::ffff:", 0) == 0 && ip.find('.') != std::string::npos) ip = ip.substr(7);
}

std::string connectionKey(const std::string& ip, int port) {
    return ip + " " + std::to_string(port);
}

// One connection's bytes: reads wait at most the read time-out and never past the request's
// deadline; a read that gives up for either says so in `timedOut`.
class DeadlineStream : public httplib::Stream {
public:
    DeadlineStream(int fd, const GuardDef& def, bool& timedOut)
        : fd_(fd), def_(def), timedOut_(timedOut) {
        sockaddr_storage a{};
        socklen_t len = sizeof a;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            addressOf(a, peer_, peerPort_);
        len = sizeof a;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
            addressOf(a, local_, localPort_);
    }

    const std::string& peer() const { return peer_; }
    int peerPort() const { return peerPort_; }

    // Waits up to `ms` for the next request's first bytes and reads them; false on time-out,
    // EOF or error. One blocking recv under a receive time-out (no poll before it).
    bool awaitRequest(int ms) {
        if (begin_ < end_) return true;
        if (ms != waitMs_) {
            const timeval limit{ms / 1000, (ms % 1000) * 1000};
            setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            waitMs_ = ms;
        }
        ssize_t got = 0;
        do {
            got = ::recv(fd_, buffer_, sizeof buffer_, 0);
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return false;
        begin_ = 0;
        end_ = static_cast<std::size_t>(got);
        return true;
    }
    void startRequest() { deadline_ = Clock::now() + std::chrono::seconds(def_.requestSeconds); }

    bool is_readable() const override {
        if (begin_ < end_) return true;
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, def_.readTimeoutSeconds * 1000) > 0;
    }
    bool is_writable() const override {
        pollfd p{fd_, POLLOUT, 0};
        return ::poll(&p, 1, def_.writeTimeoutSeconds * 1000) > 0;
    }

    ssize_t read(char* ptr, std::size_t size) override {
        if (!out_.empty() && !flush()) return -1;
        if (begin_ == end_) {
            // What has come already is read without waiting (the common case: a request's
            // bytes arrive together).
            ssize_t ready = 0;
            do {
                ready = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
            } while (ready < 0 && errno == EINTR);
            if (ready > 0 && Clock::now() < deadline_) {
                begin_ = 0;
                end_ = static_cast<std::size_t>(ready);
                const std::size_t n = std::min(size, end_);
                std::memcpy(ptr, buffer_, n);
                begin_ = n;
                return static_cast<ssize_t>(n);
            }
            if (ready == 0) return 0;
            if (ready > 0) {
                timedOut_ = true;
                return -1;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now())
                    .count();
            const long long ms = std::min<long long>(left, def_.readTimeoutSeconds * 1000LL);
            if (ms <= 0) {
                timedOut_ = true;
                return -1;
            }
            pollfd p{fd_, POLLIN, 0};
            int n = 0;
            do {
                n = ::poll(&p, 1, static_cast<int>(ms));
            } while (n < 0 && errno == EINTR);
            if (n == 0) {
                timedOut_ = true;
                return -1;
            }
            if (n < 0) return -1;
            ssize_t got = 0;
            do {
                got = ::recv(fd_, buffer_, sizeof buffer_, 0);
            } while (got < 0 && errno == EINTR);
            if (got <= 0) return got;
            begin_ = 0;
            end_ = static_cast<std::size_t>(got);
        }
        const std::size_t n = std::min(size, end_ - begin_);
        std::memcpy(ptr, buffer_ + begin_, n);
        begin_ += n;
        return static_cast<ssize_t>(n);
    }

    // An answer's pieces (headers, body) are gathered and sent together by flush(), which
    // runs before any read (a "100 Continue" must reach the client), when they pass 64 KB, and
    // after each request; so a small answer is one send.
    ssize_t write(const char* ptr, std::size_t size) override {
        if (failed_) return -1;
        out_.append(ptr, size);
        if (out_.size() >= kFlushBytes && !flush()) return -1;
        return static_cast<ssize_t>(size);
    }

    // Sends what write() gathered; false when the connection failed. The socket's send
    // time-out (SO_SNDTIMEO, the write time-out) bounds a send that would block.
    bool flush() {
        std::size_t sent = 0;
        while (sent < out_.size() && !failed_) {
            const ssize_t n = ::send(fd_, out_.data() + sent, out_.size() - sent, MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<std::size_t>(n);
            } else if (n < 0 && errno == EINTR) {
                continue;
            } else {
                failed_ = true;
            }
        }
        out_.clear();
        return !failed_;
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        ip = peer_;
        port = peerPort_;
    }
    void get_local_ip_and_port(std::string& ip, int& port) const override {
        ip = local_;
        port = localPort_;
    }
    socket_t socket() const override { return fd_; }

private:
    int fd_;
    const GuardDef& def_;
    bool& timedOut_;
    Clock::time_point deadline_ = Clock::now();
    std::string peer_, local_;
    int peerPort_ = 0, localPort_ = 0;
    char buffer_[4096];
    std::size_t begin_ = 0, end_ = 0;
    int waitMs_ = -1;  // the receive time-out set on the socket
    static constexpr std::size_t kFlushBytes = 64 * 1024;
    std::string out_;  // written, not yet sent
    bool failed_ = false;
};

// What a refused connection is told before it is closed (nothing of it is read).
std::string tooManyAnswer() {
    const std::string body =
        "{\"error\":\"too many connections from this client; try again soon\"}";
    return "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json\r\n"
           "Retry-After: 5\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

GuardedHttp::GuardedHttp(const GuardDef& def) : def_(def) {
    // SO_REUSEADDR for a quick restart; never SO_REUSEPORT, which would let a second server
    // share a busy port. The socket is kept to raise the backlog after bind.
    set_socket_options([this](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listenSocket_ = sock;
    });
    set_read_timeout(def_.readTimeoutSeconds, 0);
    set_write_timeout(def_.writeTimeoutSeconds, 0);
    set_keep_alive_timeout(def_.keepAliveSeconds);
    set_keep_alive_max_count(static_cast<std::size_t>(std::max(1, def_.keepAliveRequests)));
}

GuardedHttp::~GuardedHttp() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        finished_ = true;
    }
    stopped_.notify_all();
    if (reaper_.joinable()) reaper_.join();
}

int GuardedHttp::bindAndListen(const std::string& host, int port) {
    int bound = -1;
    if (port == 0) {
        bound = bind_to_any_port(host);
    } else if (bind_to_port(host, port)) {
        bound = port;
    }
    // cpp-httplib listens with a backlog of 5; listen() again only changes the backlog.
    if (bound > 0 && listenSocket_ >= 0) ::listen(listenSocket_, def_.backlog);
    return bound;
}

bool GuardedHttp::stopAll() {
    bool first = false;
    bool stopped = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!stopping_) {
            stopping_ = true;
            first = true;
            for (auto& [key, c] : connections_) ::shutdown(c->socket, SHUT_RD);
        }
        // cpp-httplib's stop() does nothing until its accept loop has begun.
        if (!listenStopped_ && is_running()) {
            stop();
            listenStopped_ = true;
        }
        stopped = listenStopped_;
    }
    if (!first) return stopped;
    reaper_ = std::thread([this] {
        std::unique_lock<std::mutex> lock(mutex_);
        if (stopped_.wait_for(lock, std::chrono::seconds(def_.stopGraceSeconds),
                              [this] { return finished_; })) {
            return;
        }
        for (auto& [key, c] : connections_) ::shutdown(c->socket, SHUT_RDWR);
    });
    return stopped;
}

bool GuardedHttp::enter(const std::string& key, const std::string& peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return false;
    if (def_.trusted.trusts(peer)) return true;
    int& count = perClient_[key];
    if (count >= def_.perClient) {
        if (count == 0) perClient_.erase(key);
        return false;
    }
    ++count;
    return true;
}

void GuardedHttp::leave(const std::string& key, const std::string& peer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (def_.trusted.trusts(peer)) return;
    const auto it = perClient_.find(key);
    if (it != perClient_.end() && --it->second <= 0) perClient_.erase(it);
}

GuardedHttp::Connection* GuardedHttp::find(const httplib::Request& req) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = connections_.find(connectionKey(req.remote_addr, req.remote_port));
    return it == connections_.end() ? nullptr : it->second;
}

bool GuardedHttp::timedOut(const httplib::Request& req) {
    const Connection* c = find(req);
    return c != nullptr && c->timedOut;
}

void GuardedHttp::closeAfter(const httplib::Request& req) {
    if (Connection* c = find(req)) c->closeAfter = true;
}

bool GuardedHttp::process_and_close_socket(socket_t sock) {
    Connection connection;
    connection.socket = sock;
    const timeval sendLimit{def_.writeTimeoutSeconds, 0};
    setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    DeadlineStream stream(sock, def_, connection.timedOut);
    const std::string key = clientKey(stream.peer());
    if (!enter(key, stream.peer())) {
        const std::string answer = tooManyAnswer();
        ::send(sock, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::shutdown(sock, SHUT_RDWR);
        ::close(sock);
        return false;
    }
    const std::string id = connectionKey(stream.peer(), stream.peerPort());
    bool stopping = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connections_[id] = &connection;
        stopping = stopping_;
    }
    // The first request may take the read time-out to begin; the next ones the keep-alive time.
    int waitMs = def_.readTimeoutSeconds * 1000;
    for (int left = std::max(1, def_.keepAliveRequests); left > 0 && !stopping; --left) {
        if (!stream.awaitRequest(waitMs)) break;
        waitMs = def_.keepAliveSeconds * 1000;
        stream.startRequest();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping = stopping_;
        }
        bool closed = false;
        const bool ok = process_request(stream, left == 1 || stopping, closed, nullptr);
        if (!stream.flush()) break;
        if (!ok || closed || connection.closeAfter || connection.timedOut) break;
        std::lock_guard<std::mutex> lock(mutex_);
        stopping = stopping_;
    }
    // A body left unread: let the client finish sending (bounded) before closing, so that the
    // close does not reset the connection under the answer.
    if (connection.closeAfter && !stopping) {
        ::shutdown(sock, SHUT_WR);
        const auto until = Clock::now() + std::chrono::seconds(1);
        char sink[4096];
        std::size_t drained = 0;
        while (drained < (1u << 20) && Clock::now() < until) {
            pollfd p{sock, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(sock, sink, sizeof sink, 0);
            if (n <= 0) break;
            drained += static_cast<std::size_t>(n);
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.erase(id);
    }
    leave(key, stream.peer());
    ::shutdown(sock, SHUT_RDWR);
    ::close(sock);
    return true;
}

}  // namespace scores
