#include "platform/scores_client/score_client.h"

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

namespace platform {

namespace {

constexpr std::size_t kWaitingMax = 32;  // games kept waiting; the oldest goes beyond
constexpr int kTopRows = 10;

// The rows of a list the server answered ({"rank", "name", "score", "id"} each) into `out`;
// false when a row holds a value of another type (not a list this client reads: nothing is
// shown of it, and the worker goes on).
bool entriesOf(const nlohmann::json& rows, std::vector<GlobalEntry>& out) {
    try {
        for (const nlohmann::json& row : rows) {
            if (!row.is_object()) continue;
            GlobalEntry e;
            e.rank = row.value("rank", 0);
            e.name = row.value("name", std::string());
            e.score = row.value("score", 0LL);
            e.id = row.value("id", 0LL);
            out.push_back(std::move(e));
        }
    } catch (const nlohmann::json::exception&) {
        out.clear();
        return false;
    }
    return true;
}

// Whether `text` has the form of a UTC day, "YYYY-MM-DD" (the game checks the day and its seed
// before it plays one).
bool dayForm(const std::string& text) {
    if (text.size() != 10) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash ? text[i] != '-' : (text[i] < '0' || text[i] > '9')) return false;
    }
    return true;
}

// Keeps server text from splitting a log message over several lines.
std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// The "error" of a refusal's JSON body, or the body's start.
std::string reasonOf(const std::string& body) {
    // With exceptions off, a body that is not JSON becomes a discarded value, which is no object,
    // so the plain text is used.
    const nlohmann::json j = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (j.is_object() && j.contains("error") && j["error"].is_string()) {
        return oneLine(j["error"].get<std::string>());
    }
    return oneLine(body.substr(0, 120));
}

}  // namespace

// Takes the last matching text in the replay: "#replay game 1 4200" gives mode 1 and score 4200.
// The outputs stay untouched unless both numbers parse, the mode is 0 or 1 and the score is not
// negative.
bool lostGameOf(const std::string& replay, int& mode, long long& score) {
    const std::size_t at = replay.rfind("#replay game ");
    if (at == std::string::npos) return false;
    int m = -1;
    long long s = -1;
    if (std::sscanf(replay.c_str() + at, "#replay game %d %lld", &m, &s) != 2) return false;
    if ((m != 0 && m != 1) || s < 0) return false;
    mode = m;
    score = s;
    return true;
}

ScoreClient::ScoreClient(ScoreClientDef def) : def_(std::move(def)) {
    ticketsServed_ = def_.tickets;
    while (!def_.server.empty() && def_.server.back() == '/') def_.server.pop_back();
    loadWaiting();
    topsDue_ = {0, 1};
    worker_ = std::thread([this] { work(); });
}

// The worker still tries the games that are due, and stops at the first failure, so this can block
// for the length of those requests. saveWaiting() must follow the join, because it reads games_
// without the lock.
ScoreClient::~ScoreClient() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
    saveWaiting();
}

// Runs on the worker as well as on the callers' threads, so the callback must cope with both.
void ScoreClient::say(const std::string& line) const {
    if (def_.say) {
        def_.say(line);
    } else {
        std::cerr << "tiltorbit: " + line + "\n";
    }
}

void ScoreClient::submit(const std::string& replay) {
    Game game;
    // A replay without a valid game line, or with a score of 0, is dropped silently.
    if (!lostGameOf(replay, game.mode, game.score) || game.score == 0) return;
    game.name = def_.name;
    game.replay = replay;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (def_.name.empty()) {
            if (!namelessSaid_) {
                // Said once per client. mutex_ is held here, so the callback must not call back
                // into this client.
                say("scores: no name to send your games under; run once with --name NAME");
            }
            namelessSaid_ = true;
            return;
        }
        games_.push_back(std::move(game));
        while (games_.size() > kWaitingMax) games_.pop_front();
        retryAt_ = {};  // a new game: try the waiting ones at once too
    }
    changed_.notify_all();
}

// Also selects the mode that top() reports. A list already held is not fetched again until a sent
// game of that mode discards it.
void ScoreClient::wantTop(int mode) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        mode_ = mode;
        if (tops_.count(mode) != 0) return;
        topsDue_.insert(mode);
    }
    changed_.notify_all();
}

std::optional<GlobalTop> ScoreClient::top() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = tops_.find(mode_);
    if (it == tops_.end()) return std::nullopt;
    return it->second;
}

void ScoreClient::wantDaily(int mode, const std::string& date) {
    if (!dayForm(date)) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::pair<int, std::string> wanted{mode, date};
        if (dailyWanted_ == wanted && (daily_ || dailyDue_)) return;
        dailyWanted_ = wanted;
        daily_.reset();
        dailyDue_ = true;
    }
    changed_.notify_all();
}

std::optional<DailyTop> ScoreClient::daily() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!daily_) return std::nullopt;
    DailyTop out = *daily_;
    const auto placed = dailyPlaced_.find({out.date, out.mode});
    if (placed != dailyPlaced_.end()) {
        out.attempt = placed->second.first;
        out.place = placed->second.second;
    }
    return out;
}

std::size_t ScoreClient::waiting() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return games_.size();
}

ScoreStatus ScoreClient::status() const {
    std::lock_guard<std::mutex> lock(mutex_);
    ScoreStatus out;
    out.named = !def_.name.empty();
    out.waiting = games_.size();
    out.unreachable = unreachable_;
    out.lastRank = lastRank_;
    out.lastDayRank = lastPlaced_.day;
    out.lastWeekRank = lastPlaced_.week;
    out.lastHeld = lastPlaced_.held;
    return out;
}

bool ScoreClient::waitIdle(std::chrono::milliseconds limit) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, limit, [this] {
        const bool sendable = !games_.empty() && std::chrono::steady_clock::now() >= retryAt_;
        return !busy_ && !sendable && topsDue_.empty() && !replayDue_ && !dailyDue_;
    });
}

void ScoreClient::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const bool sendable = !games_.empty() && now >= retryAt_;
        if (stopping_ && (!sendable || busy_)) break;
        if (sendable) {
            const Game game = games_.front();
            busy_ = true;
            lock.unlock();
            int retryAfter = 0;
            Placed placed;
            const bool done = send(game, retryAfter, placed);
            lock.lock();
            busy_ = false;
            unreachable_ = !done;
            if (done) {
                failures_ = 0;
                if (placed.rank > 0 || placed.held) {
                    lastRank_ = placed.rank;
                    lastPlaced_ = placed;
                }
                if (!games_.empty() && games_.front().replay == game.replay) games_.pop_front();
                topsDue_.insert(game.mode);
                tops_.erase(game.mode);  // the list has changed: the card waits for the new one
                if (!placed.dailyDate.empty()) {
                    // A daily game: its place is kept, and its day's list fetched again.
                    dailyPlaced_[{placed.dailyDate, game.mode}] = {placed.dailyAttempt,
                                                                   placed.dailyRank};
                    if (dailyWanted_ &&
                        *dailyWanted_ == std::make_pair(game.mode, placed.dailyDate)) {
                        daily_.reset();
                        dailyDue_ = true;
                    }
                }
            } else {
                // Doubling from the first delay up to the longest, so a server back after a
                // short break gets the games soon, and one down for long is not asked often.
                long long delay = std::max(1, def_.firstRetrySeconds);
                for (int i = 0; i < failures_ && delay < def_.retrySeconds; ++i) delay *= 2;
                delay = std::min<long long>(delay, std::max(1, def_.retrySeconds));
                ++failures_;
                retryAt_ = std::chrono::steady_clock::now() +
                           std::chrono::seconds(retryAfter > 0 ? retryAfter : delay);
                if (stopping_) break;
            }
            changed_.notify_all();
            continue;
        }
        if (replayDue_ && !stopping_) {
            const std::pair<long long, std::string> due = *replayDue_;
            replayDue_.reset();
            busy_ = true;
            lock.unlock();
            const std::string failure = fetchReplayNow(due.first, due.second);
            lock.lock();
            busy_ = false;
            if (failure.empty()) {
                replayReady_ = due.second;
            } else {
                replayFailure_ = failure;
            }
            changed_.notify_all();
            continue;
        }
        if (!ticket_ && ticketsServed_ && !stopping_ && now >= ticketRetry_) {
            busy_ = true;
            lock.unlock();
            fetchTicket();
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        if (!topsDue_.empty() && !stopping_) {
            const int mode = *topsDue_.begin();
            busy_ = true;
            lock.unlock();
            fetchTop(mode);
            lock.lock();
            busy_ = false;
            topsDue_.erase(mode);
            changed_.notify_all();
            continue;
        }
        if (dailyDue_ && dailyWanted_ && !stopping_) {
            const std::pair<int, std::string> wanted = *dailyWanted_;
            dailyDue_ = false;
            busy_ = true;
            lock.unlock();
            fetchDaily(wanted.first, wanted.second);
            lock.lock();
            busy_ = false;
            changed_.notify_all();
            continue;
        }
        if (stopping_) break;
        const bool ticketDue = !ticket_ && ticketsServed_;
        if (!games_.empty() && (!ticketDue || retryAt_ < ticketRetry_)) {
            changed_.wait_until(lock, retryAt_);
        } else if (ticketDue) {
            changed_.wait_until(lock, ticketRetry_);
        } else {
            changed_.wait(lock);
        }
    }
}

bool ScoreClient::send(const Game& game, int& retryAfter, Placed& placed) {
    httplib::Client http(def_.server);
    http.set_connection_timeout(def_.timeoutSeconds, 0);
    http.set_read_timeout(def_.timeoutSeconds, 0);
    http.set_write_timeout(def_.timeoutSeconds, 0);
    nlohmann::json body = {{"name", game.name}, {"mode", game.mode}, {"replay", game.replay}};
    if (!def_.device.empty()) body["device"] = def_.device;
    const httplib::Result r = http.Post("/api/scores", body.dump(), "application/json");
    if (!r) {
        say("scores: could not reach " + def_.server + " (" + httplib::to_string(r.error()) +
            "); your " + std::to_string(game.score) + " waits and goes later");
        return false;
    }
    if (r->status == 201 || r->status == 409) {
        // 409: stored before (a resend after a lost answer), with its place as good.
        const nlohmann::json j = nlohmann::json::parse(r->body, nullptr, false);
        if (r->status == 409 && j.is_object() && j.value("name_taken", false)) {
            say("scores: " + reasonOf(r->body) + ": run again with --name NAME; your " +
                std::to_string(game.score) + " was not sent");
            return true;
        }
        std::string daily;  // what the server said of a daily game, for the line
        if (j.is_object() && j.contains("daily") && j["daily"].is_object()) {
            const nlohmann::json& d = j["daily"];
            placed.dailyDate = d.value("date", std::string());
            placed.dailyAttempt = d.value("attempt", std::string());
            placed.dailyRank = d.contains("rank") && d["rank"].is_number_integer()
                                   ? d["rank"].get<long long>()
                                   : 0;
            if (!dayForm(placed.dailyDate)) placed.dailyDate.clear();
            if (!placed.dailyDate.empty()) {
                daily = "; daily " + placed.dailyDate + ": " +
                        (placed.dailyAttempt == "ranked"
                             ? (placed.dailyRank > 0 ? "rank " + std::to_string(placed.dailyRank)
                                                     : std::string("ranked attempt"))
                             : std::string("practice"));
            }
        }
        if (j.is_object() && j.value("state", std::string("ranked")) != "ranked") {
            placed.held = true;
            say("scores: your " + std::to_string(game.score) + " is stored at " + def_.server +
                ", waiting for review" + daily);
            return true;
        }
        const nlohmann::json* place = j.is_object() && j.contains("rank") ? &j["rank"] : nullptr;
        placed.rank = place != nullptr && place->is_number_integer() && place->get<long long>() > 0
                          ? place->get<long long>()
                          : 0;
        const long long rank = placed.rank;
        if (r->status == 201) {
            std::string ranks;
            if (j.contains("ranks") && j["ranks"].is_object()) {
                const nlohmann::json& p = j["ranks"];
                placed.day = p.value("day", 0LL);
                placed.week = p.value("week", 0LL);
                ranks = " (today " + std::to_string(p.value("day", 0LL)) + ", this week " +
                        std::to_string(p.value("week", 0LL)) + ")";
            }
            say("scores: your " + std::to_string(game.score) + " is stored at " + def_.server +
                ", rank " + std::to_string(rank) + ranks + daily);
        }
        return true;
    }
    if (r->status == 429 || r->status >= 500) {
        retryAfter = std::atoi(r->get_header_value("Retry-After").c_str());
        say("scores: " + def_.server + " is busy (" + std::to_string(r->status) + ": " +
            reasonOf(r->body) + "); your " + std::to_string(game.score) + " waits and goes later");
        return false;
    }
    say("scores: " + def_.server + " refused your " + std::to_string(game.score) + " (" +
        std::to_string(r->status) + ": " + reasonOf(r->body) + ")");
    return true;
}

std::optional<ServerTicket> ScoreClient::takeTicket() {
    std::optional<ServerTicket> t;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const bool fresh =
            std::chrono::steady_clock::now() - ticketAt_ < std::chrono::hours(kTicketKeepHours);
        if (ticket_ && fresh) t = std::move(ticket_);
        ticket_.reset();
    }
    changed_.notify_all();
    return t;
}

void ScoreClient::fetchTicket() {
    httplib::Client http(def_.server);
    http.set_connection_timeout(def_.timeoutSeconds, 0);
    http.set_read_timeout(def_.timeoutSeconds, 0);
    const httplib::Result r =
        http.Post("/api/tickets", def_.daily ? "{\"daily\": true}" : "", "application/json");
    const nlohmann::json j = r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
    std::lock_guard<std::mutex> lock(mutex_);
    if (r && r->status == 404) {
        ticketsServed_ = false;  // an older server: games go without tickets
        return;
    }
    if (r && r->status == 201 && j.is_object() && j.contains("ticket") && j["ticket"].is_string() &&
        j.contains("seed") && j["seed"].is_number_unsigned() &&
        j["seed"].get<std::uint64_t>() <= 0xffffffffu) {
        std::string daily;
        if (def_.daily) {
            // A server that gives no daily tickets answers an ordinary one: none is asked again.
            if (!j.contains("date") || !j["date"].is_string() ||
                !dayForm(j["date"].get<std::string>())) {
                ticketsServed_ = false;
                return;
            }
            daily = j["date"].get<std::string>();
        }
        ticket_ = ServerTicket{j["ticket"].get<std::string>(), j["seed"].get<std::uint32_t>(),
                               std::move(daily)};
        ticketAt_ = std::chrono::steady_clock::now();
        return;
    }
    ticketRetry_ = std::chrono::steady_clock::now() + std::chrono::seconds(def_.retrySeconds);
}

void ScoreClient::fetchTop(int mode) {
    httplib::Client http(def_.server);
    http.set_connection_timeout(def_.timeoutSeconds, 0);
    http.set_read_timeout(def_.timeoutSeconds, 0);
    const std::string path =
        "/api/top?mode=" + std::to_string(mode) + "&limit=" + std::to_string(kTopRows);
    const httplib::Result r = http.Get(path.c_str());
    if (!r || r->status != 200) return;  // the card keeps the local scores
    const nlohmann::json j = nlohmann::json::parse(r->body, nullptr, false);
    if (!j.is_object() || !j.contains("scores") || !j["scores"].is_array()) return;
    GlobalTop top;
    top.mode = mode;
    if (!entriesOf(j["scores"], top.entries)) return;
    // The best of today and of this week (a server that lists no periods answers 400: none).
    for (const char* period : {"day", "week"}) {
        const std::string one =
            "/api/top?mode=" + std::to_string(mode) + "&limit=1&period=" + period;
        const httplib::Result p = http.Get(one.c_str());
        if (!p || p->status != 200) continue;
        const nlohmann::json best = nlohmann::json::parse(p->body, nullptr, false);
        if (!best.is_object() || !best.contains("scores") || !best["scores"].is_array() ||
            best["scores"].empty() || !best["scores"][0].is_object()) {
            continue;
        }
        std::vector<GlobalEntry> first;
        if (!entriesOf(nlohmann::json::array({best["scores"][0]}), first)) continue;
        first[0].rank = 1;
        (std::string(period) == "day" ? top.today : top.week) = std::move(first[0]);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    tops_[mode] = std::move(top);
}

void ScoreClient::fetchDaily(int mode, const std::string& date) {
    httplib::Client http(def_.server);
    http.set_connection_timeout(def_.timeoutSeconds, 0);
    http.set_read_timeout(def_.timeoutSeconds, 0);
    const std::string path = "/api/daily?date=" + date + "&mode=" + std::to_string(mode);
    const httplib::Result r = http.Get(path.c_str());
    if (!r || r->status != 200) return;  // the card shows none
    const nlohmann::json j = nlohmann::json::parse(r->body, nullptr, false);
    if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array() ||
        !j.contains("date") || j["date"] != date || !j.contains("mode") || j["mode"] != mode) {
        return;
    }
    DailyTop day;
    day.date = date;
    day.mode = mode;
    day.seed = j.contains("seed") && j["seed"].is_number_unsigned() &&
                       j["seed"].get<std::uint64_t>() <= 0xffffffffu
                   ? j["seed"].get<std::uint32_t>()
                   : 0;
    if (!entriesOf(j["entries"], day.entries)) return;
    std::lock_guard<std::mutex> lock(mutex_);
    // A list wanted since is fetched in its turn; this one is kept only if still wanted.
    if (dailyWanted_ && *dailyWanted_ == std::make_pair(mode, date)) daily_ = std::move(day);
}

// There is one slot: a second request made before the worker takes the first replaces it.
void ScoreClient::fetchReplay(long long id, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        replayDue_ = std::make_pair(id, path);
    }
    changed_.notify_all();
}

// Hands over the path of a finished download once; later calls give an empty string until another
// one finishes.
std::string ScoreClient::takeReplay() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(replayReady_, std::string());
}

std::string ScoreClient::takeReplayFailure() {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::exchange(replayFailure_, std::string());
}

std::string ScoreClient::fetchReplayNow(long long id, const std::string& path) const {
    httplib::Client http(def_.server);
    http.set_connection_timeout(def_.timeoutSeconds, 0);
    http.set_read_timeout(def_.timeoutSeconds, 0);
    const std::string at = "/api/replays/" + std::to_string(id);
    // The answer is kept only up to the most a replay holds: a server that sends more is
    // cut off, never buffered.
    std::string body;
    bool tooLong = false;
    const std::size_t most = def_.maxReplayBytes;
    const httplib::Result r = http.Get(at, [&body, &tooLong, most](const char* data, size_t n) {
        if (body.size() + n > most) {
            tooLong = true;
            return false;
        }
        body.append(data, n);
        return true;
    });
    if (tooLong) return "Cannot watch it: the server's answer is longer than a replay";
    if (!r) {
        return "Could not reach the server (" + std::string(httplib::to_string(r.error())) + ")";
    }
    if (r->status != 200) {
        return "The server has not got this game (" + std::to_string(r->status) + ")";
    }
    if (def_.checkReplay) {
        const std::string wrong = def_.checkReplay(body);
        if (!wrong.empty()) return "Cannot watch it: " + wrong;
    }
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::trunc | std::ios::binary);
        out << body;
        if (!out) return "Could not write " + path;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) return "Could not write " + path;
    return "";
}

// A missing file or one that is not a JSON array leaves the queue empty. Mode and score are not
// stored but read again from each replay.
void ScoreClient::loadWaiting() {
    if (def_.waitingFile.empty()) return;
    std::ifstream in(def_.waitingFile);
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    const nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    if (!j.is_array()) return;
    for (const nlohmann::json& g : j) {
        if (!g.is_object() || g.value("server", std::string()) != def_.server) continue;
        Game game;
        game.name = g.value("name", std::string());
        game.replay = g.value("replay", std::string());
        if (game.name.empty() || !lostGameOf(game.replay, game.mode, game.score)) continue;
        games_.push_back(std::move(game));
    }
}

// Rewrites the whole file as other servers' entries plus this client's queue. With two games for
// this server and one for another on disk, and an empty queue, only the other server's game
// remains.
void ScoreClient::saveWaiting() const {
    if (def_.waitingFile.empty()) return;
    // Games kept for other servers stay in the file.
    nlohmann::json kept = nlohmann::json::array();
    {
        std::ifstream in(def_.waitingFile);
        std::stringstream text;
        if (in) text << in.rdbuf();
        const nlohmann::json old = nlohmann::json::parse(text.str(), nullptr, false);
        if (old.is_array()) {
            for (const nlohmann::json& g : old) {
                if (g.is_object() && g.value("server", std::string()) != def_.server) {
                    kept.push_back(g);
                }
            }
        }
    }
    for (const Game& g : games_) {
        kept.push_back({{"server", def_.server}, {"name", g.name}, {"replay", g.replay}});
    }
    if (kept.empty()) {
        // Without this, games already delivered would stay in the file and be loaded again at the
        // next start.
        std::remove(def_.waitingFile.c_str());
        return;
    }
    const std::string temp = def_.waitingFile + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << kept.dump() << '\n';
        if (!out) {
            say("scores: could not keep the games waiting in " + def_.waitingFile);
            return;
        }
    }
    if (std::rename(temp.c_str(), def_.waitingFile.c_str()) != 0) {
        say("scores: could not keep the games waiting in " + def_.waitingFile);
    }
}

}  // namespace platform
