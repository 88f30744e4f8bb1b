// What the server counts for GET /metrics, written in Prometheus' text format (version 0.0.4):
// requests by route and status, games stored and refused by reason, the time each verification
// took (a histogram), and the gauges read when a scrape comes (queue depth, workers busy,
// database reconnects, resident memory).
//
// Invariants: counters only grow, from the server's start. Every label value comes from a fixed
// list here (routes, statuses 100-599, reasons), never from a client's text, so whatever is
// sent the output keeps a bounded number of lines. Updates are relaxed atomics, safe from any
// thread without a lock; a scrape reads each value once, so two values of one scrape may be a
// request apart.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace scores {

// Durations counted into buckets, as Prometheus' histogram type.
class Histogram {
public:
    // `bounds`: the buckets' upper bounds in seconds, ascending (a last +Inf bucket is added).
    explicit Histogram(std::vector<double> bounds);
    // Bounds for a replay's verification: 1 ms to 10 s.
    static std::vector<double> verificationBounds();

    // Counts one duration, in seconds.
    void observe(double seconds);
    // Durations counted so far.
    std::uint64_t count() const { return count_.load(std::memory_order_relaxed); }
    // Appends NAME_bucket{le="..."}, NAME_sum and NAME_count lines (HELP and TYPE first).
    void write(std::string& out, const std::string& name, const std::string& help) const;

private:
    std::vector<double> bounds_;
    std::vector<std::atomic<std::uint64_t>> buckets_;  // one per bound, then +Inf; not cumulative
    std::atomic<std::uint64_t> sumMicros_{0};
    std::atomic<std::uint64_t> count_{0};
};

// What a scrape reads from the rest of the server at the moment it comes.
struct MetricsGauges {
    // Replays waiting for a worker, and being played now.
    std::size_t queueDepth = 0;
    unsigned verifying = 0;
    unsigned workers = 0;
    // Verification times (the pool's); null: none written.
    const Histogram* verification = nullptr;
    // Database connections made again after one was lost.
    long long databaseReconnects = 0;
};

class ServerMetrics {
public:
    // Counts one answered request: `path` as asked (its route is one of a fixed list), `status`
    // the answer's. A POST /api/scores also counts its game as stored (201) or refused, the
    // reason read from the status (and `databaseFailed`: the 503 was the database's, not the
    // queue's). `databaseFailed` also counts a database error.
    void request(const std::string& method, const std::string& path, int status,
                 bool databaseFailed);

    // The whole exposition text, these counts and `gauges`.
    std::string text(const MetricsGauges& gauges) const;

    // Why a submission was refused, the label of games_refused_total; empty for 201.
    static const char* refusal(int status, bool databaseFailed);

private:
    static constexpr int kRoutes = 8;
    static constexpr int kStatuses = 500;  // 100 to 599
    static constexpr int kRefusals = 10;
    std::array<std::array<std::atomic<std::uint64_t>, kStatuses>, kRoutes> requests_{};
    std::atomic<std::uint64_t> stored_{0};
    std::array<std::atomic<std::uint64_t>, kRefusals> refused_{};
    std::atomic<std::uint64_t> databaseErrors_{0};
};

}  // namespace scores
