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
        "figures) VALUES ($1, $2, $3, $4, $5, $6, EXTRACT(EPOCH FROM now())::BIGINT, $7, "
        "$8) "
        "ON CONFLICT (replay_key) DO NOTHING RETURNING id");
    c.prepare("existing", "SELECT id, score, mode, state FROM scores WHERE replay_key = $1");
    c.prepare(
        "rank",
        "SELECT 1 + COUNT(*) FROM scores WHERE mode = $1 AND state = 'ranked' AND (score > $2 "
        "OR (score = $2 AND id < $3))");
    c.prepare("top",
              "SELECT name, score, id, created_at FROM scores WHERE mode = $1 AND state = 'ranked' "
              "AND created_at >= $3 ORDER BY score DESC, id ASC LIMIT $2");
    c.prepare("add_ticket", "INSERT INTO tickets (hash, seed, issued_at) VALUES ($1, $2, $3)");
    c.prepare("drop_tickets", "DELETE FROM tickets WHERE issued_at < $1");
    c.prepare("take_ticket",
              "UPDATE tickets SET used_at = $2 WHERE hash = $1 AND used_at IS NULL "
              "RETURNING seed, issued_at");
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
                w.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
                w.exec(kSchema);
                w.commit();
            }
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
            const pqxx::result inserted =
                w.exec_prepared("insert", game.mode, game.score, game.name, game.frames, key,
                                game.replay, game.state, game.figures);
            if (!inserted.empty()) {
                added.id = inserted[0][0].as<long long>();
                added.score = game.score;
                added.state = game.state;
            } else {
                const pqxx::result ex = w.exec_prepared("existing", key);
                if (ex.empty()) throw StoreError("PostgreSQL: a stored replay vanished");
                added.id = ex[0][0].as<long long>();
                added.score = ex[0][1].as<int>();
                mode = ex[0][2].as<int>();
                added.state = ex[0][3].as<std::string>();
                added.duplicate = true;
            }
            if (added.state == kRanked) {
                const pqxx::result rank = w.exec_prepared("rank", mode, added.score, added.id);
                added.rank = rank[0][0].as<long>();
            }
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
            if (found.state != kRanked) return found;
            const pqxx::result rank =
                w.exec_prepared("rank", ex[0][2].as<int>(), found.score, found.id);
            found.rank = rank[0][0].as<long>();
            return found;
        });
    }

    std::vector<TopRow> top(int mode, int limit, long long since) override {
        return withConnection([&](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            const pqxx::result r = w.exec_prepared("top", mode, limit, since);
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

    void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs) override {
        withConnection([&](pqxx::connection& c) {
            pqxx::work w(c);
            w.exec_prepared("add_ticket", hash, static_cast<long long>(seed), issuedMs);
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
