#include "bench/scores/load_generator.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

struct Conn {
    int fd = -1;
    std::string in;
    Clock::time_point sent;
};

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The length of the first whole answer in `in` with its status, or 0 while it is incomplete.
std::size_t answerLength(const std::string& in, int& status) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    status = in.size() > 12 ? std::atoi(in.c_str() + 9) : 0;
    std::size_t length = 0;
    for (std::size_t at = in.find("\r\n"); at < end; at = in.find("\r\n", at + 2)) {
        if (strncasecmp(in.c_str() + at + 2, "Content-Length:", 15) == 0) {
            length = std::strtoul(in.c_str() + at + 17, nullptr, 10);
        }
    }
    return in.size() >= end + 4 + length ? end + 4 + length : 0;
}

struct Worker {
    std::vector<double> latencies;
    long answers = 0, failures = 0;
};

void work(const LoadDef& def, int connections, int cpu, std::atomic<long>& budget,
          Clock::time_point until, Worker& out) {
    if (cpu >= 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        CPU_SET(cpu, &set);
        pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    }
    const std::string request =
        "GET " + def.target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
    const int ep = epoll_create1(0);
    std::vector<Conn> conns(static_cast<std::size_t>(connections));
    auto start = [&](std::size_t i) -> bool {
        Conn& c = conns[i];
        if (c.fd < 0) {
            c.fd = connectTo(def.port);
            if (c.fd < 0) return false;
            epoll_event e{};
            e.events = EPOLLIN;
            e.data.u64 = i;
            epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &e);
        }
        if (budget.fetch_sub(1) <= 0) return false;
        c.in.clear();
        c.sent = Clock::now();
        return send(c.fd, request.data(), request.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(request.size());
    };
    auto drop = [&](std::size_t i) {
        epoll_ctl(ep, EPOLL_CTL_DEL, conns[i].fd, nullptr);
        close(conns[i].fd);
        conns[i].fd = -1;
    };
    int active = 0;
    for (std::size_t i = 0; i < conns.size(); ++i) active += start(i) ? 1 : 0;
    std::vector<epoll_event> events(256);
    char buffer[16384];
    while (active > 0 && Clock::now() < until) {
        const int n = epoll_wait(ep, events.data(), static_cast<int>(events.size()), 100);
        for (int k = 0; k < n; ++k) {
            const std::size_t i = events[static_cast<std::size_t>(k)].data.u64;
            Conn& c = conns[i];
            const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                // Closed by the server (its keep-alive count): the request goes again.
                ++out.failures;
                --active;
                drop(i);
                budget.fetch_add(1);
                if (start(i)) ++active;
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(got));
            int status = 0;
            const std::size_t length = answerLength(c.in, status);
            if (length == 0) continue;
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - c.sent).count();
            if (status == 200) {
                ++out.answers;
                out.latencies.push_back(ms);
            } else {
                ++out.failures;
            }
            const bool closing = c.in.find("Connection: close") < length;
            if (closing) drop(i);
            if (!start(i)) --active;
        }
    }
    for (std::size_t i = 0; i < conns.size(); ++i) {
        if (conns[i].fd >= 0) close(conns[i].fd);
    }
    close(ep);
}

}  // namespace

LoadResult runLoad(const LoadDef& def) {
    std::atomic<long> budget{def.requests};
    const auto began = Clock::now();
    const auto until = began + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(def.seconds));
    std::vector<Worker> workers(static_cast<std::size_t>(def.threads));
    std::vector<std::thread> threads;
    for (int t = 0; t < def.threads; ++t) {
        const int share = def.connections / def.threads + (t < def.connections % def.threads);
        const int cpu =
            def.cpus.empty() ? -1 : def.cpus[static_cast<std::size_t>(t) % def.cpus.size()];
        threads.emplace_back(work, std::cref(def), share, cpu, std::ref(budget), until,
                             std::ref(workers[static_cast<std::size_t>(t)]));
    }
    for (auto& t : threads) t.join();
    LoadResult r;
    r.seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::vector<double> all;
    for (const Worker& w : workers) {
        r.answers += w.answers;
        r.failures += w.failures;
        all.insert(all.end(), w.latencies.begin(), w.latencies.end());
    }
    std::sort(all.begin(), all.end());
    if (!all.empty()) {
        r.p50 = all[all.size() / 2];
        r.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        r.max = all.back();
    }
    r.perSecond = r.seconds > 0 ? static_cast<double>(r.answers) / r.seconds : 0;
    return r;
}

}  // namespace bench
