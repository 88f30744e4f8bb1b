#include "server/metrics.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <utility>

namespace scores {

namespace {

constexpr const char* kRouteNames[] = {"/api/scores", "/api/top",   "/api/replays", "/api/health",
                                       "/api/daily",  "/api/other", "/metrics",     "site"};
constexpr const char* kRefusalNames[] = {"malformed",      "too_large",    "timeout", "duplicate",
                                         "replay_refused", "rate_limited", "busy",    "database",
                                         "server_error",   "other"};

int routeOf(const std::string& path) {
    if (path == "/api/scores") return 0;
    if (path == "/api/top") return 1;
    if (path.rfind("/api/replays/", 0) == 0) return 2;
    if (path == "/api/health") return 3;
    if (path == "/api/daily") return 4;
    if (path.rfind("/api/", 0) == 0 || path == "/api") return 5;
    if (path == "/metrics") return 6;
    return 7;
}

int refusalIndex(const char* reason) {
    for (int i = 0; i < static_cast<int>(std::size(kRefusalNames)); ++i) {
        if (std::string(kRefusalNames[i]) == reason) return i;
    }
    return static_cast<int>(std::size(kRefusalNames)) - 1;
}

// A number as Prometheus reads it: whole numbers without a fraction.
std::string number(double v) {
    if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

void header(std::string& out, const std::string& name, const char* type, const std::string& help) {
    out += "# HELP " + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

void sample(std::string& out, const std::string& name, const std::string& labels, double value) {
    out += name;
    if (!labels.empty()) out += "{" + labels + "}";
    out += " " + number(value) + "\n";
}

// A metric of one sample without labels: its HELP, its TYPE and its value.
void single(std::string& out, const std::string& name, const char* type, const std::string& help,
            double value) {
    header(out, name, type, help);
    sample(out, name, "", value);
}

// The process's resident set, in bytes (0 when /proc cannot be read).
double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

}  // namespace

Histogram::Histogram(std::vector<double> bounds)
    : bounds_(std::move(bounds)), buckets_(bounds_.size() + 1) {}

std::vector<double> Histogram::verificationBounds() {
    return {0.001, 0.0025, 0.005, 0.01, 0.025, 0.05, 0.1, 0.25, 0.5, 1, 2.5, 5, 10};
}

void Histogram::observe(double seconds) {
    std::size_t i = 0;
    while (i < bounds_.size() && seconds > bounds_[i]) ++i;
    buckets_[i].fetch_add(1, std::memory_order_relaxed);
    const double micros = std::max(0.0, seconds) * 1e6;
    sumMicros_.fetch_add(static_cast<std::uint64_t>(std::llround(micros)),
                         std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
}

void Histogram::write(std::string& out, const std::string& name, const std::string& help) const {
    header(out, name, "histogram", help);
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i <= bounds_.size(); ++i) {
        cumulative += buckets_[i].load(std::memory_order_relaxed);
        const double le = i < bounds_.size() ? bounds_[i] : HUGE_VAL;
        sample(out, name + "_bucket", "le=\"" + number(le) + "\"", static_cast<double>(cumulative));
    }
    sample(out, name + "_sum", "",
           static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6);
    // The count is the +Inf bucket's, so the two always agree within one scrape.
    sample(out, name + "_count", "", static_cast<double>(cumulative));
}

const char* ServerMetrics::refusal(int status, bool databaseFailed) {
    if (databaseFailed) return "database";
    switch (status) {
        case 201:
            return "";
        case 400:
        case 405:
        case 411:
        case 415:
            return "malformed";
        case 408:
            return "timeout";
        case 409:
            return "duplicate";
        case 413:
            return "too_large";
        case 422:
            return "replay_refused";
        case 429:
            return "rate_limited";
        case 503:
            return "busy";
        default:
            return status >= 500 ? "server_error" : "other";
    }
}

void ServerMetrics::request(const std::string& method, const std::string& path, int status,
                            bool databaseFailed) {
    const int route = routeOf(path);
    if (status >= 100 && status <= 599) {
        requests_[static_cast<std::size_t>(route)][static_cast<std::size_t>(status - 100)]
            .fetch_add(1, std::memory_order_relaxed);
    }
    if (databaseFailed) databaseErrors_.fetch_add(1, std::memory_order_relaxed);
    if (route != 0 || method != "POST") return;
    const char* why = refusal(status, databaseFailed);
    if (*why == '\0') {
        stored_.fetch_add(1, std::memory_order_relaxed);
    } else {
        refused_[static_cast<std::size_t>(refusalIndex(why))].fetch_add(1,
                                                                        std::memory_order_relaxed);
    }
}

std::string ServerMetrics::text(const MetricsGauges& gauges) const {
    std::string out;
    out.reserve(4096);
    const std::string requests = "tiltorbit_scores_requests_total";
    header(out, requests, "counter", "HTTP requests answered, by route and status.");
    for (int r = 0; r < kRoutes; ++r) {
        for (int s = 0; s < kStatuses; ++s) {
            const std::uint64_t n =
                requests_[static_cast<std::size_t>(r)][static_cast<std::size_t>(s)].load(
                    std::memory_order_relaxed);
            if (n == 0) continue;
            sample(out, requests,
                   std::string("route=\"") + kRouteNames[r] + "\",status=\"" +
                       std::to_string(s + 100) + "\"",
                   static_cast<double>(n));
        }
    }
    single(out, "tiltorbit_scores_games_stored_total", "counter",
           "Games whose replay was verified and stored (answered 201).",
           static_cast<double>(stored_.load(std::memory_order_relaxed)));
    header(out, "tiltorbit_scores_games_refused_total", "counter",
           "Submissions refused, by reason (every reason listed, 0 included).");
    for (int i = 0; i < kRefusals; ++i) {
        sample(out, "tiltorbit_scores_games_refused_total",
               std::string("reason=\"") + kRefusalNames[i] + "\"",
               static_cast<double>(
                   refused_[static_cast<std::size_t>(i)].load(std::memory_order_relaxed)));
    }
    if (gauges.verification != nullptr) {
        gauges.verification->write(out, "tiltorbit_scores_verification_seconds",
                                   "Time one replay took to play, in seconds.");
    }
    single(out, "tiltorbit_scores_queue_depth", "gauge", "Replays waiting for a worker.",
           static_cast<double>(gauges.queueDepth));
    single(out, "tiltorbit_scores_verifying", "gauge", "Replays being played now.",
           gauges.verifying);
    single(out, "tiltorbit_scores_workers", "gauge", "Verification workers.", gauges.workers);
    single(out, "tiltorbit_scores_database_errors_total", "counter",
           "Requests answered 503 because the database failed.",
           static_cast<double>(databaseErrors_.load(std::memory_order_relaxed)));
    single(out, "tiltorbit_scores_database_reconnects_total", "counter",
           "Database connections made again after one was lost.",
           static_cast<double>(gauges.databaseReconnects));
    single(out, "process_resident_memory_bytes", "gauge", "Resident memory size in bytes.",
           residentBytes());
    return out;
}

}  // namespace scores
