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
    {"daily", "ALTER TABLE scores ADD COLUMN daily TEXT"},
    {"daily_attempt", "ALTER TABLE scores ADD COLUMN daily_attempt TEXT"},
};

// The daily lists, and the one ranked attempt per device, day and mode (made after the columns
// above, which a table made before them lacks).
constexpr const char* kDailySchema = R"sql(
CREATE INDEX IF NOT EXISTS scores_by_day ON scores (daily, mode, score DESC, id)
    WHERE daily IS NOT NULL;
CREATE UNIQUE INDEX IF NOT EXISTS scores_one_attempt ON scores (device, daily, mode)
    WHERE daily_attempt = 'ranked';
)sql";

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
    // The persistent flag tells SQLite that the statement will be kept and reused for long.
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

    // sqlite3_reset keeps the old bindings, so they are cleared separately. Its return code only
    // repeats the failure of the last step, which step() has already thrown.
    Statement& reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        return *this;
    }
    Statement& bind(int i, long long v) {
        check(sqlite3_bind_int64(stmt_, i, v));
        return *this;
    }
    // SQLITE_TRANSIENT makes SQLite copy the text, so `v` may go away before the statement is
    // stepped. Parameters count from 1, while the result columns read below count from 0.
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
        // The text is fetched before its byte count, because fetching may convert the value and
        // the count must describe the converted form. A NULL column reads as an empty string.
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
    // Declare it after the lock guard: locals are destroyed in reverse order, so the statements
    // are reset while the mutex is still held.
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
            dropStatements();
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
        {
            // A daily ticket's day, on a tickets table made before it.
            Statement has(db_,
                          "SELECT COUNT(*) FROM pragma_table_info('tickets') WHERE name = 'daily'");
            const bool present = has.step() && has.integer(0) > 0;
            has.finish();
            if (!present) exec("ALTER TABLE tickets ADD COLUMN daily TEXT");
        }
        exec(kDailySchema);
        insert_ = std::make_unique<Statement>(
            db_,
            "INSERT INTO scores (mode, score, name, frames, replay_key, replay, created_at, state, "
            "figures, device, daily, daily_attempt) VALUES (?1, ?2, ?3, ?4, ?5, ?6, "
            "CAST(strftime('%s', 'now') AS INTEGER), ?7, ?8, NULLIF(?9, ''), NULLIF(?10, ''), "
            "NULLIF(?11, '')) "
            "ON CONFLICT (replay_key) DO NOTHING RETURNING id");
        existing_ = std::make_unique<Statement>(
            db_,
            "SELECT id, score, mode, state, COALESCE(daily, ''), COALESCE(daily_attempt, '') "
            "FROM scores WHERE replay_key = ?1");
        attempted_ = std::make_unique<Statement>(
            db_,
            "SELECT COUNT(*) FROM scores WHERE device = ?1 AND daily = ?2 AND mode = ?3 AND "
            "daily_attempt = 'ranked'");
        dailyRank_ = std::make_unique<Statement>(
            db_,
            "SELECT 1 + COUNT(*) FROM scores WHERE daily = ?1 AND mode = ?2 AND daily_attempt = "
            "'ranked' AND state = 'ranked' AND (score > ?3 OR (score = ?3 AND id < ?4))");
        daily_ = std::make_unique<Statement>(
            db_,
            "SELECT name, score, id, created_at FROM scores WHERE daily = ?1 AND mode = ?2 AND "
            "daily_attempt = 'ranked' AND state = 'ranked' ORDER BY score DESC, id ASC LIMIT ?3");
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

    void addTicket(const std::string& hash, std::uint32_t seed, long long issuedMs,
                   const std::string& daily) override {
        std::lock_guard<std::mutex> lock(mutex_);
        Statement ins(db_,
                      "INSERT INTO tickets (hash, seed, issued_at, daily) VALUES (?1, ?2, ?3, "
                      "NULLIF(?4, ''))");
        ins.bind(1, hash).bind(2, static_cast<long long>(seed)).bind(3, issuedMs).bind(4, daily);
        ins.step();
        ins.finish();
        Statement old(db_, "DELETE FROM tickets WHERE issued_at < ?1");
        old.bind(1, issuedMs - 2 * kTicketLifeMs).step();
    }

    TakenTicket takeTicket(const std::string& hash, long long nowMs) override {
        std::lock_guard<std::mutex> lock(mutex_);
        TakenTicket t;
        Statement take(db_,
                       "UPDATE tickets SET used_at = ?2 WHERE hash = ?1 AND used_at IS NULL "
                       "RETURNING seed, issued_at, COALESCE(daily, '')");
        take.bind(1, hash).bind(2, nowMs);
        if (take.step()) {
            t.known = true;
            t.seed = static_cast<std::uint32_t>(take.integer(0));
            t.issuedMs = take.integer(1);
            t.daily = take.text(2);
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
        dropStatements();
        sqlite3_close(db_);
    }

    void dropStatements() {
        insert_.reset(), existing_.reset(), rank_.reset(), top_.reset(), replay_.reset();
        attempted_.reset(), dailyRank_.reset(), daily_.reset();
    }

    Added add(const NewScore& game) override {
        const std::string key = replayKey(game.replay);
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished(
            {insert_.get(), existing_.get(), rank_.get(), attempted_.get(), dailyRank_.get()});
        exec("BEGIN IMMEDIATE");
        try {
            Added added;
            // The write lock is held from here: no other writer can store an attempt between
            // this look and the insert.
            std::string attempt;
            if (!game.daily.empty()) {
                bool first = !game.device.empty() && game.state != kUnranked;
                if (first) {
                    Statement& a = attempted_->reset()
                                       .bind(1, game.device)
                                       .bind(2, game.daily)
                                       .bind(3, game.mode);
                    first = a.step() && a.integer(0) == 0;
                    attempted_->finish();
                }
                attempt = first ? kRankedAttempt : kPractice;
            }
            Statement& ins = insert_->reset()
                                 .bind(1, game.mode)
                                 .bind(2, game.score)
                                 .bind(3, game.name)
                                 .bind(4, game.frames)
                                 .bind(5, key)
                                 .bind(6, game.replay)
                                 .bind(7, game.state)
                                 .bind(8, game.figures)
                                 .bind(9, game.device)
                                 .bind(10, game.daily)
                                 .bind(11, attempt);
            int mode = game.mode;
            if (ins.step()) {
                added.id = ins.integer(0);
                added.score = game.score;
                added.state = game.state;
                added.daily = game.daily;
                added.dailyAttempt = attempt;
                while (ins.step()) {
                }
            } else {
                Statement& ex = existing_->reset().bind(1, key);
                if (!ex.step()) throw StoreError("SQLite: the stored copy of a replay vanished");
                added.id = ex.integer(0);
                added.score = static_cast<int>(ex.integer(1));
                mode = static_cast<int>(ex.integer(2));
                added.state = ex.text(3);
                added.daily = ex.text(4);
                added.dailyAttempt = ex.text(5);
                added.duplicate = true;
            }
            rankOf(added, mode);
            insert_->finish(), existing_->finish(), rank_->finish(), dailyRank_->finish();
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
        const Finished finished({existing_.get(), rank_.get(), dailyRank_.get()});
        Statement& ex = existing_->reset().bind(1, key);
        if (!ex.step()) return std::nullopt;
        Added found;
        found.id = ex.integer(0);
        found.score = static_cast<int>(ex.integer(1));
        found.duplicate = true;
        found.state = ex.text(3);
        found.daily = ex.text(4);
        found.dailyAttempt = ex.text(5);
        const int mode = static_cast<int>(ex.integer(2));
        existing_->finish();
        rankOf(found, mode);
        return found;
    }

    // The ranks of a stored game of `mode` that is ranked: on its mode's list and, for a ranked
    // attempt, on its day's. The lock is held.
    void rankOf(Added& game, int mode) {
        if (game.state != kRanked) return;
        Statement& rank = rank_->reset().bind(1, mode).bind(2, game.score).bind(3, game.id);
        rank.step();
        game.rank = static_cast<long>(rank.integer(0));
        rank_->finish();
        if (game.dailyAttempt != kRankedAttempt) return;
        Statement& day = dailyRank_->reset()
                             .bind(1, game.daily)
                             .bind(2, mode)
                             .bind(3, game.score)
                             .bind(4, game.id);
        day.step();
        game.dailyRank = static_cast<long>(day.integer(0));
        dailyRank_->finish();
    }

    std::vector<TopRow> daily(const std::string& date, int mode, int limit) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({daily_.get()});
        return rowsOf(daily_->reset().bind(1, date).bind(2, mode).bind(3, limit));
    }

    std::vector<TopRow> top(int mode, int limit, long long since) override {
        std::lock_guard<std::mutex> lock(mutex_);
        const Finished finished({top_.get()});
        return rowsOf(top_->reset().bind(1, mode).bind(2, limit).bind(3, since));
    }

    // A list's rows (name, score, id, created_at), ranked in their order.
    static std::vector<TopRow> rowsOf(Statement& q) {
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
            // SQLite allocates the message, so it is copied and then freed before the throw.
            const std::string why = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError("SQLite: " + why);
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::unique_ptr<Statement> insert_, existing_, rank_, top_, replay_;
    std::unique_ptr<Statement> attempted_, dailyRank_, daily_;  // the daily games'
};

}  // namespace

std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}

}  // namespace scores
