#include "server/scores_server.h"

#include <httplib.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "game/daily.h"
#include "server/guarded_http.h"
#include "server/keepers.h"
#include "server/metrics.h"
#include "server/names.h"
#include "server/periods.h"
#include "server/request_screen.h"
#include "server/score_store.h"
#include "server/site_cache.h"
#include "server/tickets.h"
#include "server/top_cache.h"
#include "server/verify_pool.h"

namespace scores {

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// When the request this thread serves began (set before routing, read by the log line).
thread_local Clock::time_point requestStart{};
// What the log line adds that the client is not told (a database's own error message).
thread_local std::string requestNote;
// The game a request stored, for its log line: id, name, mode and score.
thread_local std::string requestStored;

// A device's key: 16 to 128 letters, digits, '-' or '_' (the clients make 32 random bytes, hex).
bool validDeviceKey(const std::string& key) {
    if (key.size() < 16 || key.size() > 128) return false;
    for (char c : key) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
                        (c >= 'A' && c <= 'Z') || c == '-' || c == '_';
        if (!ok) return false;
    }
    return true;
}

// Strings in `body` must be valid UTF-8: dump() throws on others, and in a route that ends as the
// exception handler's 500.
void answer(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

// The "error" member is also what the logger reads back to put the reason in the log line, so
// refusals should go through here.
void refuse(httplib::Response& res, int status, const std::string& why) {
    answer(res, status, json{{"error", why}});
}

// The client learns only that the database failed; the log line gets the database's words.
void databaseFailed(httplib::Response& res, const StoreError& e) {
    // Kept for logRequest(), which runs later on this thread, appends the note and clears it.
    requestNote = e.what();
    res.set_header("Retry-After", "5");
    refuse(res, 503, "the scores database is not available; try again soon");
}

// The rows of a day's list GET /api/daily answers.
constexpr int kDailyRows = 10;

// A daily game's day, attempt and rank on the day's list (null: practice, or not ranked).
json dailyStanding(const Added& stored, bool ranked) {
    json day{{"date", stored.daily}, {"attempt", stored.dailyAttempt}, {"rank", nullptr}};
    if (ranked && stored.dailyRank > 0) day["rank"] = stored.dailyRank;
    return day;
}

// A stored game's id, score and standing: its rank, or why it has none.
json standing(const Added& stored) {
    json out{{"id", stored.id}, {"score", stored.score}, {"state", stored.state}};
    if (stored.state == kRanked) {
        out["rank"] = stored.rank;
    } else if (stored.state == kHeld) {
        out["status"] = "waiting for review";
    } else {
        out["status"] = "unranked: played without a ticket from this server";
    }
    if (!stored.daily.empty()) out["daily"] = dailyStanding(stored, stored.state == kRanked);
    return out;
}

void answerDuplicate(httplib::Response& res, const Added& stored) {
    json body = standing(stored);
    body["error"] = "this game is already stored";
    answer(res, 409, body);
}

// "2026-12-26T05:23:52Z" for seconds since 1970 UTC.
std::string isoTime(long long seconds) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // gmtime_r fills the caller's own struct, where gmtime would share one static result between
    // the server's threads.
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// A whole number of at most 9 digits, nothing else; false otherwise.
bool parseSmallInt(const std::string& text, long long& out) {
    // Nine digits reach at most 999999999, which fits an int, so callers may narrow the result
    // after their range checks. On a false return `out` may already hold part of the number: "12a"
    // leaves 12.
    if (text.empty() || text.size() > 9) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

// The offset of the first byte of `text` that does not begin a well-formed UTF-8 sequence
// (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF), or npos.
std::size_t badUtf8At(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t more = 0;
        unsigned low = 0x80, high = 0xbf;  // the range of the sequence's second byte
        if (c < 0x80) {
            more = 0;
        } else if (c >= 0xc2 && c <= 0xdf) {
            more = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            more = 2;
            if (c == 0xe0) low = 0xa0;
            if (c == 0xed) high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            more = 3;
            if (c == 0xf0) low = 0x90;
            if (c == 0xf4) high = 0x8f;
        } else {
            return i;
        }
        if (i + more >= text.size() && more > 0) return i;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (b < (k == 1 ? low : 0x80u) || b > (k == 1 ? high : 0xbfu)) return i;
        }
        i += more + 1;
    }
    return std::string::npos;
}

// The body as a JSON object, or null with `why` saying what is wrong with it.
json parseObject(const std::string& text, std::string& why) {
    const std::size_t bad = badUtf8At(text);
    if (bad != std::string::npos) {
        why = "the body is not UTF-8 text (byte " + std::to_string(bad) + ")";
        return nullptr;
    }
    json body;
    try {
        body = json::parse(text);
    } catch (const json::parse_error& e) {
        why = "the body is not a JSON object (not JSON at byte " + std::to_string(e.byte) + ")";
        return nullptr;
    } catch (const json::out_of_range&) {
        why = "the body has a number out of range";
        return nullptr;
    }
    if (!body.is_object()) {
        why = "the body is not a JSON object";
        return nullptr;
    }
    return body;
}

// An id of 1 to 18 digits; false otherwise.
bool parseId(const std::string& text, long long& out) {
    if (text.empty() || text.size() > 18) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + (c - '0');
    }
    return true;
}

std::string statusLine(int status) {
    switch (status) {
        case 400:
            return "the request is malformed";
        case 404:
            return "there is nothing here";
        case 405:
            return "this method is not allowed here";
        case 408:
            return "the request took too long to arrive";
        case 411:
            return "the request needs a Content-Length";
        case 413:
            return "the request is too large";
        case 414:
            return "the address is too long";
        default:
            return "the request failed (HTTP " + std::to_string(status) + ")";
    }
}

}  // namespace

ScoresServer::ScoresServer(const ServerDef& def, ScoreStore& store, VerifyPool& pool,
                           std::ostream& log)
    : def_(def),
      store_(store),
      pool_(pool),
      log_(log),
      limiter_(def.rateLimit),
      ticketLimiter_(def.rateLimit),
      metrics_(std::make_unique<ServerMetrics>()),
      top_(std::make_unique<TopCache>(TopCacheDef{def.topMaxAge})) {
    GuardDef guard;
    guard.requestSeconds = def_.requestSeconds;
    guard.readTimeoutSeconds = def_.readTimeoutSeconds;
    guard.writeTimeoutSeconds = def_.writeTimeoutSeconds;
    guard.keepAliveSeconds = def_.keepAliveSeconds;
    guard.perClient = def_.connectionsPerClient;
    guard.backlog = def_.listenBacklog;
    guard.trusted = def_.trustedProxies;
    http_ = std::make_unique<GuardedHttp>(guard);
    const auto threads = static_cast<std::size_t>(std::max(2, def_.httpThreads));
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    http_->set_payload_max_length(def_.maxBodyBytes);
    http_->set_tcp_nodelay(true);
    http_->set_default_headers(
        {{"Access-Control-Allow-Origin", "*"}, {"X-Content-Type-Options", "nosniff"}});
    // The site's files from memory, each compressed once (server/site_cache.h).
    if (!def_.siteDir.empty()) site_ = std::make_unique<SiteCache>(def_.siteDir);
    routes();
}

// Defined here because deleting http_ and gzip_ needs their complete types.
ScoresServer::~ScoresServer() = default;

int ScoresServer::bind(const std::string& host, int port) {
    return http_->bindAndListen(host, port);
}

// Blocks until stop() is called; bind() must have succeeded before.
void ScoresServer::run() {
    http_->listen_after_bind();
}

bool ScoresServer::stop() {
    return http_->stopAll();
}

std::string ScoresServer::clientOf(const httplib::Request& req) const {
    if (def_.trustedProxies.empty()) return req.remote_addr;
    auto joined = [&req](const char* name) {
        std::string all;
        for (std::size_t i = 0; i < req.get_header_value_count(name); ++i) {
            all += (i > 0 ? "," : "") + req.get_header_value(name, i);
        }
        return all;
    };
    return def_.trustedProxies.client(req.remote_addr, joined("X-Forwarded-For"),
                                      joined("Forwarded"));
}

void ScoresServer::routes() {
    // Before the body is read: the clock for the log line, and the rate limit on submissions,
    // so a client over its limit does not get to send its body.
    http_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
        requestStart = Clock::now();
        ScreenDef screen;
        screen.maxBodyBytes = def_.maxBodyBytes;
        const Screened refused = screenRequest(req, screen);
        if (refused.status != 0) {
            if (!refused.allow.empty()) res.set_header("Allow", refused.allow);
            if (refused.unreadBody) {
                res.set_header("Connection", "close");
                http_->closeAfter(req);
            }
            refuse(res, refused.status, refused.reason);
            return httplib::Server::HandlerResponse::Handled;
        }
        // The page asks here whether a score server serves it: the site's own scores.json, what
        // a plain web server answers, says no; this answer, before the site's file, says yes.
        if (req.method == "GET" && req.path == "/scores.json") {
            answer(res, 200, json{{"server", true}});
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool ticket = req.method == "POST" && req.path == "/api/tickets";
        if ((req.method == "POST" && req.path == "/api/scores") || ticket) {
            int retryAfter = 0;
            RateLimiter& limiter = ticket ? ticketLimiter_ : limiter_;
            if (!limiter.allow(clientKey(clientOf(req)), requestStart, retryAfter)) {
                res.set_header("Connection", "close");
                http_->closeAfter(req);
                res.set_header("Retry-After", std::to_string(retryAfter));
                refuse(res, 429,
                       std::string(ticket ? "too many tickets" : "too many submissions") +
                           " from this address; try again in " + std::to_string(retryAfter) + " s");
                return httplib::Server::HandlerResponse::Handled;
            }
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });

    // Statuses the library sets by itself (413, 404, 400 ...) get a JSON reason too.
    http_->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) {
            // A read that gave up (the deadline, or silence) is the client's slowness.
            if (res.status == 400 && http_->timedOut(req)) {
                res.status = 408;
                res.body.clear();
            }
            if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
            refuse(res, res.status, statusLine(res.status));
            return httplib::Server::HandlerResponse::Handled;
        }));

    http_->set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            refuse(res, 500, "the server failed on this request");
        });

    http_->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
        metrics_->request(req.method, req.path, res.status, !requestNote.empty());
        std::string error;
        if (res.status >= 400) {
            const json body = json::parse(res.body, nullptr, false);
            if (body.is_object() && body.contains("error") && body["error"].is_string()) {
                error = body["error"].get<std::string>();
            }
        }
        // A site file goes from a sized provider: its length, not the (empty) body's.
        const std::size_t bytes = res.body.empty() ? res.content_length_ : res.body.size();
        logRequest(clientOf(req), req.method, req.path, res.status, bytes, error);
    });

    http_->Options(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
        res.status = 204;
        res.set_header("Access-Control-Allow-Methods", "GET, POST, OPTIONS");
        res.set_header("Access-Control-Allow-Headers", "Content-Type");
        res.set_header("Access-Control-Max-Age", "86400");
    });

    http_->Post("/api/tickets", [this](const httplib::Request& req, httplib::Response& res) {
        // An empty body asks for an ordinary game's ticket; {"daily": true} for a daily one.
        bool daily = false;
        if (req.body.find_first_not_of(" \t\r\n") != std::string::npos) {
            std::string why;
            const json body = parseObject(req.body, why);
            if (body.is_null()) return refuse(res, 400, why);
            if (body.contains("daily")) {
                if (!body["daily"].is_boolean()) {
                    return refuse(res, 400, "\"daily\" must be true or false");
                }
                daily = body["daily"].get<bool>();
            }
        }
        const Ticket t = daily ? makeDailyTicket(nowMs()) : makeTicket(nowMs());
        try {
            store_.addTicket(ticketHash(t.token), t.seed, t.issuedMs, t.daily);
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
        json out{{"ticket", t.token},
                 {"seed", t.seed},
                 {"expires", isoTime((t.issuedMs + kTicketLifeMs) / 1000)}};
        if (daily) out["date"] = t.daily;
        answer(res, 201, out);
    });

    http_->Post("/api/scores", [this](const httplib::Request& req, httplib::Response& res,
                                      const httplib::ContentReader& read) {
        std::string text;
        bool tooLarge = false;
        const bool whole = read([&](const char* data, std::size_t size) {
            if (text.size() + size > def_.maxBodyBytes) {
                tooLarge = true;
                return false;
            }
            text.append(data, size);
            return true;
        });
        if (!whole) {
            res.set_header("Connection", "close");
            http_->closeAfter(req);
            if (tooLarge) {
                return refuse(
                    res, 413,
                    "the body is too large: over " + std::to_string(def_.maxBodyBytes) + " bytes");
            }
            if (http_->timedOut(req)) return refuse(res, 408, statusLine(408));
            return refuse(res, 400, "the body ended before it was complete");
        }
        submit(text, clientOf(req), res);
    });

    http_->Get("/api/top", [this](const httplib::Request& req, httplib::Response& res) {
        long long mode = 0;
        if (!parseSmallInt(req.get_param_value("mode"), mode) || mode > 1000) {
            return refuse(res, 400, "give the mode as ?mode=0 or ?mode=1");
        }
        long long limit = def_.defaultTopLimit;
        if (req.has_param("limit") && (!parseSmallInt(req.get_param_value("limit"), limit) ||
                                       limit < 1 || limit > def_.maxTopLimit)) {
            return refuse(
                res, 400,
                "limit must be a whole number from 1 to " + std::to_string(def_.maxTopLimit));
        }
        const std::string period =
            req.has_param("period") ? req.get_param_value("period") : std::string("all");
        const long long since = periodStart(period, static_cast<long long>(std::time(nullptr)));
        if (since < 0) return refuse(res, 400, "give the period as ?period=day, week or all");
        // No game of a mode the game does not have is ever stored: nothing to look up.
        if (mode >= def_.modes) {
            return answer(res, 200,
                          json{{"mode", mode}, {"period", period}, {"scores", json::array()}});
        }
        const auto build = [&] {
            const std::vector<TopRow> rows =
                store_.top(static_cast<int>(mode), static_cast<int>(limit), since);
            json list = json::array();
            for (const TopRow& row : rows) {
                list.push_back({{"rank", row.rank},
                                {"name", row.name},
                                {"score", row.score},
                                {"id", row.id},
                                {"when", isoTime(row.when)}});
            }
            return json{{"mode", mode}, {"period", period}, {"scores", std::move(list)}}.dump();
        };
        try {
            const auto body =
                top_->get({static_cast<int>(mode), static_cast<int>(limit), period, since}, build);
            res.status = 200;
            res.set_content(*body, "application/json");
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
    });

    http_->Get("/api/daily", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string today = game::utcDate(static_cast<long long>(std::time(nullptr)));
        const std::string date = req.has_param("date") ? req.get_param_value("date") : today;
        if (!game::wellFormedDate(date)) {
            return refuse(res, 400, "give the date as ?date=YYYY-MM-DD (a UTC day)");
        }
        long long mode = 0;
        if (!parseSmallInt(req.get_param_value("mode"), mode) || mode >= def_.modes) {
            return refuse(res, 400,
                          "give the mode as ?mode=0 to ?mode=" + std::to_string(def_.modes - 1));
        }
        const auto build = [&] {
            json list = json::array();
            for (const TopRow& row : store_.daily(date, static_cast<int>(mode), kDailyRows)) {
                list.push_back(
                    {{"rank", row.rank}, {"name", row.name}, {"score", row.score}, {"id", row.id}});
            }
            return json{{"date", date},
                        {"mode", mode},
                        {"seed", game::dailySeed(date)},
                        {"entries", std::move(list)}}
                .dump();
        };
        try {
            // Today's and yesterday's lists are the ones asked for often, and bound the keys
            // kept; another day's is built each time.
            const std::string yesterday =
                game::utcDate(static_cast<long long>(std::time(nullptr)) - 86400);
            std::shared_ptr<const std::string> body;
            if (date == today || date == yesterday) {
                body = top_->get({static_cast<int>(mode), kDailyRows, "daily " + date, 0}, build);
            } else {
                body = std::make_shared<const std::string>(build());
            }
            res.status = 200;
            res.set_content(*body, "application/json");
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
    });

    http_->Get(R"(/api/replays/([^/]*))",
               [this](const httplib::Request& req, httplib::Response& res) {
                   long long id = 0;
                   if (!parseId(req.matches[1].str(), id)) {
                       return refuse(res, 404, "no stored game has this id");
                   }
                   std::optional<StoredReplay> stored;
                   try {
                       stored = store_.replay(id);
                   } catch (const StoreError& e) {
                       return databaseFailed(res, e);
                   }
                   if (!stored) return refuse(res, 404, "no stored game has this id");
                   res.status = 200;
                   res.set_content(stored->replay, "text/plain; charset=utf-8");
               });

    http_->Get("/api/health", [this](const httplib::Request&, httplib::Response& res) {
        const long long failed = lastWriteFailure_;
        const bool writes =
            failed == 0 || Clock::now() - Clock::time_point(Clock::duration(failed)) >
                               std::chrono::seconds(def_.writeFailureSeconds);
        const bool answers = store_.healthy();
        const bool ok = answers && writes;
        answer(res, ok ? 200 : 503,
               json{{"status", ok        ? "ok"
                               : answers ? "the database could not store a game just now"
                                         : "the database does not answer or cannot write"},
                    {"database", store_.kind()},
                    {"workers", pool_.workers()},
                    {"waiting", pool_.waiting()}});
    });

    http_->Get("/metrics", [this](const httplib::Request&, httplib::Response& res) {
        MetricsGauges gauges;
        gauges.queueDepth = pool_.waiting();
        gauges.verifying = pool_.playing();
        gauges.workers = pool_.workers();
        gauges.verification = &pool_.playTimes();
        gauges.databaseReconnects = store_.reconnects();
        res.set_content(metrics_->text(gauges), "text/plain; version=0.0.4; charset=utf-8");
    });

    // Anything else under /api/ is a JSON 404 (the site, if any, is not searched there).
    http_->Get(R"(/api/.*)", [](const httplib::Request&, httplib::Response& res) {
        refuse(res, 404,
               "there is no such call; see /api/health, /api/top, /api/daily, /api/replays/ID");
    });

    // Any other GET or HEAD: a file of the site, with its validators; 304 when the browser has
    // it already. The kept bytes go out as they are: a sized provider, which cpp-httplib
    // neither copies nor compresses again.
    if (site_) {
        http_->Get(R"(/.*)", [this](const httplib::Request& req, httplib::Response& res) {
            SiteRequest ask;
            ask.path = req.path;
            ask.acceptEncoding = req.get_header_value("Accept-Encoding");
            ask.ifNoneMatch = req.get_header_value("If-None-Match");
            ask.ifModifiedSince = req.get_header_value("If-Modified-Since");
            ask.range = req.has_header("Range");
            SiteAnswer a = site_->answer(ask);
            if (a.status == 400) return refuse(res, 400, "the path holds control characters");
            if (a.status == 404) return refuse(res, 404, statusLine(404));
            res.set_header("ETag", a.etag);
            res.set_header("Last-Modified", a.lastModified);
            res.set_header("Cache-Control", a.cacheControl);
            if (a.varies) res.set_header("Vary", "Accept-Encoding");
            if (a.status == 304) {
                res.status = 304;
                return;
            }
            if (!a.contentEncoding.empty()) res.set_header("Content-Encoding", a.contentEncoding);
            res.status = req.ranges.empty() ? 200 : 206;
            std::shared_ptr<const std::string> body = std::move(a.body);
            res.set_content_provider(
                body->size(), a.contentType,
                [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    sink.write(body->data() + offset, std::min(length, body->size() - offset));
                    return true;
                });
        });
    }
}

void ScoresServer::submit(const std::string& text, const std::string& sender,
                          httplib::Response& res) {
    std::string why;
    const json body = parseObject(text, why);
    if (body.is_null()) return refuse(res, 400, why);
    if (!body.contains("name") || !body["name"].is_string()) {
        return refuse(res, 400, "\"name\" is missing or not a string");
    }
    if (!body.contains("mode") || !body["mode"].is_number_integer()) {
        return refuse(res, 400, "\"mode\" is missing or not a whole number");
    }
    if (!body.contains("replay") || !body["replay"].is_string()) {
        return refuse(res, 400, "\"replay\" is missing or not a string");
    }
    const std::string name = normaliseName(body["name"].get<std::string>(), why);
    if (name.empty()) return refuse(res, 400, why);
    std::string device;  // the hash of the device's key; empty: none sent
    if (body.contains("device")) {
        if (!body["device"].is_string() || !validDeviceKey(body["device"].get<std::string>())) {
            return refuse(res, 400,
                          "\"device\" must be the device's key: 16 to 128 letters, digits, "
                          "'-' or '_'");
        }
        device = sha256Hex(body["device"].get<std::string>());
    }
    if (def_.keepers != nullptr) {
        try {
            purgeSenders();
            if (def_.keepers->banned(device, name)) {
                return refuse(res, 403, "this device or name may not send games to this server");
            }
            const std::optional<std::string> owner = def_.keepers->owner(name);
            if (owner && *owner != device) {
                return answer(res, 409,
                              json{{"error", "the name \"" + name +
                                                 "\" belongs to another device; choose "
                                                 "another name"},
                                   {"name_taken", true}});
            }
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
    }
    const long long mode = body["mode"].get<long long>();
    if (mode < 0 || mode >= def_.modes) {
        return refuse(
            res, 400,
            "\"mode\" is not a mode of the game (0 to " + std::to_string(def_.modes - 1) + ")");
    }
    std::string replay = body["replay"].get<std::string>();
    if (replay.size() > def_.maxReplayBytes) {
        return refuse(res, 413,
                      "the replay is " + std::to_string(replay.size()) + " bytes; at most " +
                          std::to_string(def_.maxReplayBytes) + " are taken");
    }
    // A game stored before is answered at once: it was played when it was stored, and a
    // client resending after a lost answer should not cost a verification again.
    std::optional<Added> known;
    try {
        known = store_.find(replay);
    } catch (const StoreError& e) {
        return databaseFailed(res, e);
    }
    if (known && def_.keepers != nullptr) {
        try {
            const std::optional<KeptGame> kept = def_.keepers->game(known->id);
            if (kept && kept->state == "hidden") {
                return refuse(res, 403,
                              "this game was removed from the lists; it is not taken again");
            }
            if (kept && kept->state == "held") {
                return answer(res, 409,
                              json{{"error", "this game is already stored"},
                                   {"id", known->id},
                                   {"score", known->score},
                                   {"state", "held"},
                                   {"status", "waiting for review"}});
            }
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
    }
    if (known) return answerDuplicate(res, *known);
    std::optional<std::future<Verdict>> pending = pool_.submit(replay);
    if (!pending) {
        res.set_header("Retry-After", "2");
        return refuse(res, 503, "the server is busy playing other replays; try again soon");
    }
    const Verdict verdict = pending->get();
    if (!verdict.accepted) {
        return refuse(res, 422, verdict.reason.empty() ? "the replay was refused" : verdict.reason);
    }
    if (verdict.mode != mode) {
        return refuse(res, 422,
                      "the replay is a game of mode " + std::to_string(verdict.mode) +
                          ", not of mode " + std::to_string(mode));
    }
    // A day's list starts with that day: a daily game of a day not yet begun here is no one's
    // attempt (its seed is known in advance; only the day's own play counts).
    if (!verdict.daily.empty()) {
        const std::string today = game::utcDate(static_cast<long long>(std::time(nullptr)));
        if (verdict.daily > today) {
            return refuse(res, 422,
                          "the daily game of " + verdict.daily +
                              " is of a day that has not begun (the server's UTC day is " + today +
                              ")");
        }
    }
    // Its ticket, taken for good (docs/scores.md, "Tickets"), then its figures.
    NewScore game;
    if (!verdict.ticket.empty()) {
        std::string wrong;
        try {
            wrong = checkTicket(store_, verdict.ticket, verdict.seed, verdict.frames, verdict.daily,
                                nowMs());
        } catch (const StoreError& e) {
            return databaseFailed(res, e);
        }
        if (!wrong.empty()) return refuse(res, 422, wrong);
    } else if (def_.requireTickets) {
        game.state = kUnranked;
    }
    const Figures figured = figures(verdict.inputs);
    game.figures = figuresJson(figured);
    if (game.state == kRanked && !review(figured).empty()) game.state = kHeld;
    game.name = name;
    game.mode = static_cast<int>(mode);
    game.score = verdict.score;
    game.frames = verdict.frames;
    game.replay = std::move(replay);
    game.device = device;
    game.daily = verdict.daily;
    Added added;
    try {
        added = store_.add(game);
    } catch (const StoreError& e) {
        lastWriteFailure_ = Clock::now().time_since_epoch().count();
        return databaseFailed(res, e);
    }
    if (added.duplicate) return answerDuplicate(res, added);
    top_->invalidate();
    requestStored = "stored id=" + std::to_string(added.id) +
                    " name=" + json(name).dump(-1, ' ', false, json::error_handler_t::replace) +
                    " mode=" + std::to_string(mode) + " score=" + std::to_string(added.score);
    json reply = standing(added);
    if (def_.keepers != nullptr) {
        try {
            // The name is the device's from its first stored game on.
            if (!device.empty()) def_.keepers->claim(name, device);
            def_.keepers->trace(added.id, def_.keepers->sender(sender), device);
            const std::optional<KeptGame> kept = def_.keepers->game(added.id);
            const std::string state = kept ? kept->state : "ranked";
            reply["state"] = state;
            if (state == "ranked") {
                const auto now = static_cast<long long>(std::time(nullptr));
                json ranks = json::object();
                for (const char* period : {"day", "week"}) {
                    ranks[period] = def_.keepers->rank(static_cast<int>(mode), added.score,
                                                       added.id, periodStart(period, now));
                }
                ranks["all"] = added.rank;
                reply["ranks"] = std::move(ranks);
            } else if (state == kHeld || state == "hidden") {
                reply.erase("rank");
                reply["status"] = "waiting for review";
            }
            if (!added.daily.empty()) reply["daily"] = dailyStanding(added, state == "ranked");
        } catch (const StoreError& e) {
            requestNote = e.what();  // stored; the extras are missing from the answer
        }
    }
    answer(res, 201, reply);
}

void ScoresServer::purgeSenders() {
    const auto now = static_cast<long long>(std::time(nullptr));
    long long last = purgedAt_.load();
    if (now - last < 86400 || !purgedAt_.compare_exchange_strong(last, now)) return;
    def_.keepers->purge(now - static_cast<long long>(def_.keepSenderDays) * 86400);
}

void ScoresServer::logRequest(const std::string& address, const std::string& method,
                              const std::string& path, int status, std::size_t bytes,
                              const std::string& error) {
    double ms = 0;
    if (requestStart != Clock::time_point{}) {
        ms = std::chrono::duration<double, std::milli>(Clock::now() - requestStart).count();
        requestStart = Clock::time_point{};
    }
    char took[32];
    std::snprintf(took, sizeof took, "%.1f", ms);
    // The path and the reason come from the client: dumped as JSON strings so that neither can
    // break the line or forge another one.
    std::string line = isoTime(static_cast<long long>(std::time(nullptr))) + " " + address + " " +
                       method + " " +
                       json(path).dump(-1, ' ', false, json::error_handler_t::replace) + " " +
                       std::to_string(status) + " " + std::to_string(bytes) + "B " + took + "ms";
    if (!error.empty())
        line += " " + json(error).dump(-1, ' ', false, json::error_handler_t::replace);
    if (!requestStored.empty()) {
        line += " " + requestStored;
        requestStored.clear();
    }
    if (!requestNote.empty()) {
        line +=
            " database: " + json(requestNote).dump(-1, ' ', false, json::error_handler_t::replace);
        requestNote.clear();
    }
    std::lock_guard<std::mutex> lock(logMutex_);
    line += '\n';
    log_ << line << std::flush;  // one write a line
}

}  // namespace scores
