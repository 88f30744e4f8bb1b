#include "server/postgres_store.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <string>
#include <utility>
#include <vector>

#include "server/backoff.h"

namespace scores {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    mode INTEGER NOT NULL,
    score INTEGER NOT NULL,
    name TEXT NOT NULL,
    frames BIGINT NOT NULL,
    replay_key TEXT NOT NULL UNIQUE,
    replay TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (mode, score DESC, id);
-- Review state, sender and device of each game (server/keepers.h).
ALTER TABLE scores ADD COLUMN IF NOT EXISTS state TEXT NOT NULL DEFAULT 'ranked';
ALTER TABLE scores ADD COLUMN IF NOT EXISTS sender TEXT;
ALTER TABLE scores ADD COLUMN IF NOT EXISTS device TEXT;
-- Each game's figures (server/figures.h) and the tickets (server/tickets.h).
ALTER TABLE scores ADD COLUMN IF NOT EXISTS figures TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS tickets (
    hash TEXT PRIMARY KEY,
    seed BIGINT NOT NULL,
    issued_at BIGINT NOT NULL,
    used_at BIGINT
);
CREATE INDEX IF NOT EXISTS tickets_by_age ON tickets (issued_at);
-- The daily challenge: a game's day and attempt, a ticket's day, the daily lists and the one
-- ranked attempt per device, day and mode.
ALTER TABLE scores ADD COLUMN IF NOT EXISTS daily TEXT;
ALTER TABLE scores ADD COLUMN IF NOT EXISTS daily_attempt TEXT;
ALTER TABLE tickets ADD COLUMN IF NOT EXISTS daily TEXT;
CREATE INDEX IF NOT EXISTS scores_by_day ON scores (daily, mode, score DESC, id)
    WHERE daily IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS scores_one_attempt ON scores (device, daily, mode)
    WHERE daily_attempt = 'ranked';
-- Names, bans and the server's secret (server/keepers.h).
CREATE TABLE IF NOT EXISTS names (
    name TEXT PRIMARY KEY,
    device TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE TABLE IF NOT EXISTS bans (
    kind TEXT NOT NULL,
    value TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    PRIMARY KEY (kind, value)
);
CREATE TABLE IF NOT EXISTS secrets (
    name TEXT PRIMARY KEY,
    value TEXT NOT NULL
);
)sql";

// Any key for the advisory lock that serialises creating the table.
constexpr long long kSchemaLock = 0x74696c7473636f72;  // "tiltscor"

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

void prepare(pqxx::connection& c) {
    c.prepare(
        "insert",
        "INSERT INTO scores (mode, score, name, frames, replay_key, replay, created_at, state, "
        "figures, device, daily, daily_attempt) VALUES ($1, $2, $3, $4, $5, $6, "
        "EXTRACT(EPOCH FROM now())::BIGINT, $7, $8, NULLIF($9, ''), NULLIF($10, ''), "
        "NULLIF($11, '')) "
        "ON CONFLICT (replay_key) DO NOTHING RETURNING id");
    c.prepare("existing",
              "SELECT id, score, mode, state, COALESCE(daily, ''), COALESCE(daily_attempt, '') "
              "FROM scores WHERE replay_key = $1");
    // Serialises the attempts of one device, day and mode across every server on the database
    // until the transaction ends.
    c.prepare("attempt_lock", "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))");
    c.prepare("attempted",
              "SELECT COUNT(*) FROM scores WHERE device = $1 AND daily = $2 AND mode = $3 AND "
              "daily_attempt = 'ranked'");
    c.prepare("daily_rank",
              "SELECT 1 + COUNT(*) FROM scores WHERE daily = $1 AND mode = $2 AND daily_attempt = "
              "'ranked' AND state = 'ranked' AND (score > $3 OR (score = $3 AND id < $4))");
    c.prepare("daily",
              "SELECT name, score, id, created_at FROM scores WHERE daily = $1 AND mode = $2 AND "
              "daily_attempt = 'ranked' AND state = 'ranked' ORDER BY score DESC, id ASC LIMIT "
              "$3");
    c.prepare(
        "rank",
        "SELECT 1 + COUNT(*) FROM scores WHERE mode = $1 AND state = 'ranked' AND (score > $2 "
        "OR (score = $2 AND id < $3))");
    c.prepare("top",
              "SELECT name, score, id, created_at FROM scores WHERE mode = $1 AND state = 'ranked' "
              "AND created_at >= $3 ORDER BY score DESC, id ASC LIMIT $2");
    c.prepare("add_ticket",
              "INSERT INTO tickets (hash, seed, issued_at, daily) VALUES ($1, $2, $3, "
              "NULLIF($4, ''))");
    c.prepare("drop_tickets", "DELETE FROM tickets WHERE issued_at < $1");
    c.prepare("take_ticket",
              "UPDATE tickets SET used_at = $2 WHERE hash = $1 AND used_at IS NULL "
              "RETURNING seed, issued_at, COALESCE(daily, '')");
    c.prepare("known_ticket", "SELECT 1 FROM tickets WHERE hash = $1");
    c.prepare("replay", "SELECT id, name, mode, score, replay FROM scores WHERE id = $1");
}

class PostgresStore : public ScoreStore {
public:
    PostgresStore(std::string url, int connections) : url_(std::move(url)) {
        if (connections < 1) connections = 1;
        try {
            auto first = std::make_unique<pqxx::connection>(url_);
            {
                pqxx::work w(*first);
                // CREATE TABLE IF NOT EXISTS can still collide when two servers start at once; the
                // lock makes the second wait and is released when the transaction ends.
                w.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
                w.exec(kSchema);
                w.commit();
            }
            // PostgreSQL resolves table names when a statement is prepared, so the table must
            // exist by now.
            prepare(*first);
            idle_.push_back(std::move(first));
        } catch (const pqxx::failure& e) {
            throw StoreError("PostgreSQL: " + oneLine(e.what()));
        }
        open_ = 1;
        max_ = connections;
    }

    Added add(const NewScore& game) override {
        const std::string key = replayKey(game.replay);
        return withConnection([&](pqxx::connection& c) {
            pqxx::work w(c);
            Added added;
            int mode = game.mode;
            std::string attempt;
            if (!game.daily.empty()) {
                bool first = !game.device.empty() && game.state != kUnranked;
                if (first) {
                    w.exec_prepared("attempt_lock", game.device + " " + game.daily + " " +
                                                        std::to_string(game.mode));
                    first = w.exec_prepared("attempted", game.device, game.daily, game.mode)[0][0]
                                .as<long long>() == 0;
                }
                attempt = first ? kRankedAttempt : kPractice;
            }
            const pqxx::result inserted = w.exec_prepared(
                "insert", game.mode, game.score, game.name, game.frames, key, game.replay,
                game.state, game.figures, game.device, game.daily, attempt);
            if (!inserted.empty()) {
                added.id = inserted[0][0].as<long long>();
                added.score = game.score;
                added.state = game.state;
                added.daily = game.daily;
                added.dailyAttempt = attempt;
            } else {
                const pqxx::result ex = w.exec_prepared("existing", key);
                if (ex.empty()) throw StoreError("PostgreSQL: a stored replay vanished");
                added.id = ex[0][0].as<long long>();
                added.score = ex[0][1].as<int>();
                mode = ex[0][2].as<int>();
                added.state = ex[0][3].as<std::string>();
                added.daily = ex[0][4].as<std::string>();
                added.dailyAttempt = ex[0][5].as<std::string>();
                added.duplicate = true;
            }
            rankOf(w, added, mode);
            w.commit();
            return added;
        });
    }

    std::optional<Added> find(const std::string& replayText) override {
        const std::string key = replayKey(replayText);
        return withConnection([&](pqxx::connection& c) -> std::optional<Added> {
            pqxx::read_transaction w(c);
            const pqxx::result ex = w.exec_prepared("existing", key);
            if (ex.empty()) return std::nullopt;
            Added found;
            found.id = ex[0][0].as<long long>();
            found.score = ex[0][1].as<int>();
            found.duplicate = true;
            found.state = ex[0][3].as<std::string>();
            found.daily = ex[0][4].as<std::string>();
            found.dailyAttempt = ex[0][5].as<std::string>();
            rankOf(w, found, ex[0][2].as<int>());
            return found;
        });
    }

    std::vector<TopRow> daily(const std::string& date, int mode, int limit) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            return rowsOf(w.exec_prepared("daily", date, mode, limit));
        });
    }

    std::vector<TopRow> top(int mode, int limit, long long since) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            return rowsOf(w.exec_prepared("top", mode, limit, since));
        });
    }

    std::optional<StoredReplay> replay(long long id) override {
        return withConnection([&](pqxx::connection& c) -> std::optional<StoredReplay> {
            pqxx::read_transaction w(c);
            const pqxx::result r = w.exec_prepared("replay", id);
            if (r.empty()) return std::nullopt;
            StoredReplay s;
            s.id = r[0][0].as<long long>();
            s.name = r[0][1].as<std::string>();
            s.mode = r[0][2].as<int>();
            s.score = r[0][3].as<int>();
            s.replay = r[0][4].as<std::string>();
            return s;
        });
    }

    void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs,
                   const std::string& daily) override {
        withConnection([&](pqxx::connection& c) {
            pqxx::work w(c);
            w.exec_prepared("add_ticket", hash, static_cast<long long>(seed), issuedMs, daily);
            w.exec_prepared("drop_tickets", issuedMs - 2 * kTicketLifeMs);
            w.commit();
            return true;
        });
    }

    TakenTicket takeTicket(const std::string& hash, long long nowMs) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::work w(c);
            TakenTicket t;
            const pqxx::result taken = w.exec_prepared("take_ticket", hash, nowMs);
            if (!taken.empty()) {
                t.known = true;
                t.seed = static_cast<std::uint32_t>(taken[0][0].as<long long>());
                t.issuedMs = taken[0][1].as<long long>();
                t.daily = taken[0][2].as<std::string>();
            } else {
                t.known = t.used = !w.exec_prepared("known_ticket", hash).empty();
            }
            w.commit();
            return t;
        });
    }

    bool healthy() override {
        try {
            return withConnection([](pqxx::connection& c) {
                pqxx::nontransaction w(c);
                w.exec("SELECT 1");
                return true;
            });
        } catch (const StoreError&) {
            return false;
        }
    }

    const char* kind() const override { return "postgresql"; }
    long long reconnects() const override { return reconnects_; }

private:
    // A list's rows (name, score, id, created_at), ranked in their order.
    static std::vector<TopRow> rowsOf(const pqxx::result& r) {
        std::vector<TopRow> rows;
        rows.reserve(r.size());
        for (const auto& row : r) {
            TopRow t;
            t.rank = static_cast<long>(rows.size()) + 1;
            t.name = row[0].as<std::string>();
            t.score = row[1].as<int>();
            t.id = row[2].as<long long>();
            t.when = row[3].as<long long>();
            rows.push_back(std::move(t));
        }
        return rows;
    }

    // The ranks of a stored game of `mode` that is ranked: on its mode's list and, for a ranked
    // attempt, on its day's.
    template <class Transaction>
    static void rankOf(Transaction& w, Added& game, int mode) {
        if (game.state != kRanked) return;
        game.rank = w.exec_prepared("rank", mode, game.score, game.id)[0][0].template as<long>();
        if (game.dailyAttempt != kRankedAttempt) return;
        game.dailyRank = w.exec_prepared("daily_rank", game.daily, mode, game.score, game.id)[0][0]
                             .template as<long>();
    }

    // Lends a connection to `call`. A connection that broke is dropped and the call fails; the
    // next call opens a new one.
    template <class Call>
    auto withConnection(Call&& call) -> decltype(call(std::declval<pqxx::connection&>())) {
        std::unique_ptr<pqxx::connection> c = take();
        try {
            auto result = call(*c);
            give(std::move(c));
            return result;
        } catch (const pqxx::broken_connection& e) {
            ++lost_;
            drop();
            throw StoreError("PostgreSQL connection lost: " + oneLine(e.what()));
        } catch (const pqxx::failure& e) {
            give(std::move(c));
            throw StoreError("PostgreSQL: " + oneLine(e.what()));
        } catch (...) {
            give(std::move(c));
            throw;
        }
    }

    std::unique_ptr<pqxx::connection> take() {
        std::unique_lock<std::mutex> lock(mutex_);
        free_.wait(lock, [this] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        // A database that is down is tried again after a growing wait, not by every call.
        std::chrono::milliseconds wait{};
        if (!reconnect_.mayTry(std::chrono::steady_clock::now(), wait)) {
            throw StoreError("PostgreSQL is not reachable; the next attempt is in " +
                             std::to_string(wait.count()) + " ms");
        }
        ++open_;
        lock.unlock();
        try {
            auto c = std::make_unique<pqxx::connection>(url_);
            prepare(*c);
            // Until as many were opened again as were lost, a new connection replaces a lost one.
            if (reconnects_ < lost_) ++reconnects_;
            {
                std::lock_guard<std::mutex> relock(mutex_);
                reconnect_.succeeded();
            }
            return c;
        } catch (const pqxx::failure& e) {
            {
                std::lock_guard<std::mutex> relock(mutex_);
                reconnect_.failed(std::chrono::steady_clock::now());
            }
            drop();
            throw StoreError("PostgreSQL: " + oneLine(e.what()));
        } catch (...) {
            {
                std::lock_guard<std::mutex> relock(mutex_);
                reconnect_.failed(std::chrono::steady_clock::now());
            }
            drop();
            throw;
        }
    }

    void give(std::unique_ptr<pqxx::connection> c) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // A closed connection leaves the pool here, and a waiter can open a new one in its
            // place.
            if (c->is_open()) {
                idle_.push_back(std::move(c));
            } else {
                --open_;
            }
        }
        free_.notify_one();
    }

    void drop() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --open_;
        }
        free_.notify_one();
    }

    std::string url_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    int open_ = 0;
    int max_ = 1;
    std::atomic<long long> lost_{0};        // connections found broken
    std::atomic<long long> reconnects_{0};  // connections opened in place of a lost one
    Backoff reconnect_;
};

}  // namespace

std::unique_ptr<ScoreStore> openPostgresStore(const std::string& url, int connections) {
    return std::make_unique<PostgresStore>(url, connections);
}

}  // namespace scores
