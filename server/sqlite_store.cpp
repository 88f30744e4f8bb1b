#include "server/sqlite_store.h"

#include <sqlite3.h>

#include <initializer_list>
#include <mutex>
#include <vector>

namespace scores {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mode INTEGER NOT NULL,
    score INTEGER NOT NULL,
    name TEXT NOT NULL,
    frames INTEGER NOT NULL,
    replay_key TEXT NOT NULL UNIQUE,
    replay TEXT NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (mode, score DESC, id);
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

// Columns added to a table made before them: review state, sender and device (keepers.h).
constexpr const char* kAddedColumns[][2] = {
    {"state", "ALTER TABLE scores ADD COLUMN state TEXT NOT NULL DEFAULT 'ranked'"},
    {"sender", "ALTER TABLE scores ADD COLUMN sender TEXT"},
    {"device", "ALTER TABLE scores ADD COLUMN device TEXT"},
    {"figures", "ALTER TABLE scores ADD COLUMN figures TEXT NOT NULL DEFAULT ''"},
};

// Tickets (server/tickets.h).
constexpr const char* kTicketSchema = R"sql(
CREATE TABLE IF NOT EXISTS tickets (
    hash TEXT PRIMARY KEY,
    seed INTEGER NOT NULL,
    issued_at INTEGER NOT NULL,
    used_at INTEGER
);
CREATE INDEX IF NOT EXISTS tickets_by_age ON tickets (issued_at);
)sql";

// A prepared statement, reset for reuse each time it is taken.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
            SQLITE_OK) {
            throw StoreError(std::string("SQLite could not prepare a statement: ") +
                             sqlite3_errmsg(db));
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return *this;
    }
    Statement& bind(int i, long long v) {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        check(sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // Ends the statement's use (an unfinished statement keeps its read snapshot open, which
    // would make this connection's next write transaction fail at once instead of waiting).
    void finish() { sqlite3_reset(stmt_); }
    // True while there is a row to read.
    bool step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    long long integer(int column) const { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
    }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// Finishes the statements it names when the scope ends, however it ends.
class Finished {
public:
    explicit Finished(std::initializer_list<Statement*> statements) : statements_(statements) {}
    ~Finished() {
        for (Statement* s : statements_) s->finish();
    }
    Finished(const Finished&) = delete;
    Finished& operator=(const Finished&) = delete;

private:
    std::vector<Statement*> statements_;
};

class SqliteStore : public ScoreStore {
public:
    explicit SqliteStore(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open the SQLite file " + path + ": " + why);
        }
        try {
            prepare();
        } catch (...) {
            insert_.reset(), existing_.reset(), rank_.reset(), top_.reset(), replay_.reset();
            sqlite3_close(db_);
            throw;
        }
    }

    void prepare() {
        sqlite3_busy_timeout(db_, 5000);
        exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
        exec(kSchema);
        exec(kTicketSchema);
        for (const auto& [column, sql] : kAddedColumns) {
            Statement has(db_, "SELECT COUNT(*) FROM pragma_table_info('scores') WHERE name = ?1");
            has.bind(1, column);
            const bool present = has.step() && has.integer(0) > 0;
            has.finish();
            if (!present) exec(sql);
        }
        insert_ = std::make_unique<Statement>(
            db_,
            "INSERT INTO scores (mode, score, name, frames, replay_key, replay, created_at, state, "
            "figures) VALUES (?1, ?2, ?3, ?4, ?5, ?6, CAST(strftime('%s', 'now') AS INTEGER), "
            "?7, ?8) "
            "ON CONFLICT (replay_key) DO NOTHING RETURNING id");
        existing_ = std::make_unique<Statement>(
            db_, "SELECT id, score, mode, state FROM scores WHERE replay_key = ?1");
        rank_ = std::make_unique<Statement>(
            db_,
            "SELECT 1 + COUNT(*) FROM scores WHERE mode = ?1 AND state = 'ranked' AND (score > ?2 "
            "OR (score = ?2 AND id < ?3))");
        top_ = std::make_unique<Statement>(
            db_,
            "SELECT name, score, id, created_at FROM scores WHERE mode = ?1 AND state = 'ranked' "
            "AND created_at >= ?3 ORDER BY score DESC, id ASC LIMIT ?2");
        replay_ = std::make_unique<Statement>(
            db_, "SELECT id, name, mode, score, replay FROM scores WHERE id = ?1");
    }

    void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement ins(db_, "INSERT INTO tickets (hash, seed, issued_at) VALUES (?1, ?2, ?3)");
        ins.bind(1, hash).bind(2, static_cast<long long>(seed)).bind(3, issuedMs).step();
        ins.finish();
        Statement old(db_, "DELETE FROM tickets WHERE issued_at < ?1");
        old.bind(1, issuedMs - 2 * kTicketLifeMs).step();
    }

    TakenTicket takeTicket(const std::string& hash, long long nowMs) override {
        std::lock_guard<std::mutex> lock(mutex_);
        TakenTicket t;
        Statement take(db_,
                       "UPDATE tickets SET used_at = ?2 WHERE hash = ?1 AND used_at IS NULL "
                       "RETURNING seed, issued_at");
        take.bind(1, hash).bind(2, nowMs);
        if (take.step()) {
            t.known = true;
            t.seed = static_cast<std::uint32_t>(take.integer(0));
            t.issuedMs = take.integer(1);
            while (take.step()) {
            }
            return t;
        }
        take.finish();
        Statement known(db_, "SELECT 1 FROM tickets WHERE hash = ?1");
        known.bind(1, hash);
        t.known = t.used = known.step();
        known.finish();
        return t;
    }

    ~SqliteStore() override {
        insert_.reset(), existing_.reset(), rank_.reset(), top_.reset(), replay_.reset();
        sqlite3_close(db_);
    }

    Added add(const NewScore& game) override {
        const std::string key = replayKey(game.replay);
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({insert_.get(), existing_.get(), rank_.get()});
        exec("BEGIN IMMEDIATE");
        try {
            Added added;
            Statement& ins = insert_->reset()
                                 .bind(1, game.mode)
                                 .bind(2, game.score)
                                 .bind(3, game.name)
                                 .bind(4, game.frames)
                                 .bind(5, key)
                                 .bind(6, game.replay)
                                 .bind(7, game.state)
                                 .bind(8, game.figures);
            int mode = game.mode;
            if (ins.step()) {
                added.id = ins.integer(0);
                added.score = game.score;
                added.state = game.state;
                while (ins.step()) {
                }
            } else {
                Statement& ex = existing_->reset().bind(1, key);
                if (!ex.step()) throw StoreError("SQLite: the stored copy of a replay vanished");
                added.id = ex.integer(0);
                added.score = static_cast<int>(ex.integer(1));
                mode = static_cast<int>(ex.integer(2));
                added.state = ex.text(3);
                added.duplicate = true;
            }
            if (added.state == kRanked) {
                Statement& rank =
                    rank_->reset().bind(1, mode).bind(2, added.score).bind(3, added.id);
                rank.step();
                added.rank = static_cast<long>(rank.integer(0));
            }
            insert_->finish(), existing_->finish(), rank_->finish();
            exec("COMMIT");
            return added;
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::optional<Added> find(const std::string& replayText) override {
        const std::string key = replayKey(replayText);
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({existing_.get(), rank_.get()});
        Statement& ex = existing_->reset().bind(1, key);
        if (!ex.step()) return std::nullopt;
        Added found;
        found.id = ex.integer(0);
        found.score = static_cast<int>(ex.integer(1));
        found.duplicate = true;
        found.state = ex.text(3);
        const int mode = static_cast<int>(ex.integer(2));
        if (found.state != kRanked) return found;
        Statement& rank = rank_->reset().bind(1, mode).bind(2, found.score).bind(3, found.id);
        rank.step();
        found.rank = static_cast<long>(rank.integer(0));
        return found;
    }

    std::vector<TopRow> top(int mode, int limit, long long since) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({top_.get()});
        Statement& q = top_->reset().bind(1, mode).bind(2, limit).bind(3, since);
        std::vector<TopRow> rows;
        while (q.step()) {
            TopRow row;
            row.rank = static_cast<long>(rows.size()) + 1;
            row.name = q.text(0);
            row.score = static_cast<int>(q.integer(1));
            row.id = q.integer(2);
            row.when = q.integer(3);
            rows.push_back(std::move(row));
        }
        return rows;
    }

    std::optional<StoredReplay> replay(long long id) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({replay_.get()});
        Statement& q = replay_->reset().bind(1, id);
        if (!q.step()) return std::nullopt;
        StoredReplay r;
        r.id = q.integer(0);
        r.name = q.text(1);
        r.mode = static_cast<int>(q.integer(2));
        r.score = static_cast<int>(q.integer(3));
        r.replay = q.text(4);
        return r;
    }

    bool healthy() override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Taking the write lock fails on a database that cannot be written (read-only file or
        // file system); a disk that is full shows only when a write fails (the server says so).
        if (sqlite3_exec(db_, "SELECT 1", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
        const bool writable =
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (writable) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return writable;
    }

    const char* kind() const override { return "sqlite"; }

private:
    void exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + why);
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::unique_ptr<Statement> insert_, existing_, rank_, top_, replay_;
};

}  // namespace

std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace scores
