#include "server/sql_link.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>

#include "server/score_store.h"

namespace scores {

namespace {

class SqliteLink : public SqlLink {
public:
    explicit SqliteLink(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            const std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open the SQLite file " + path + ": " + why);
        }
        sqlite3_busy_timeout(db_, 5000);
    }
    ~SqliteLink() override { sqlite3_close(db_); }
    SqliteLink(const SqliteLink&) = delete;
    SqliteLink& operator=(const SqliteLink&) = delete;

    std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::lock_guard<std::mutex> lock(mutex_);
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            throw StoreError(std::string("SQLite: ") + sqlite3_errmsg(db_));
        }
        std::vector<SqlRow> rows;
        int rc = SQLITE_OK;
        for (std::size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i) {
            const int at = static_cast<int>(i) + 1;
            if (const auto* n = std::get_if<long long>(&params[i])) {
                rc = sqlite3_bind_int64(stmt, at, *n);
            } else {
                const std::string& s = std::get<std::string>(params[i]);
                rc = sqlite3_bind_text(stmt, at, s.data(), static_cast<int>(s.size()),
                                       SQLITE_TRANSIENT);
            }
        }
        while (rc == SQLITE_OK || rc == SQLITE_ROW) {
            rc = sqlite3_step(stmt);
            if (rc != SQLITE_ROW) break;
            SqlRow row;
            for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
                if (p == nullptr) {
                    row.emplace_back();
                } else {
                    row.emplace_back(
                        std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, c))));
                }
            }
            rows.push_back(std::move(row));
        }
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw StoreError("SQLite: " + why);
        return rows;
    }
    const char* kind() const override { return "sqlite"; }

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

class PostgresLink : public SqlLink {
public:
    PostgresLink(std::string url, int connections)
        : url_(std::move(url)), max_(connections < 1 ? 1 : connections) {}

    std::vector<SqlRow> run(const std::string& sql, const std::vector<SqlValue>& params) override {
        std::string text = sql;
        for (char& c : text) {
            if (c == '?') c = '$';
        }
        std::unique_ptr<pqxx::connection> c;
        try {
            c = take();
            // As text: PostgreSQL gives each parameter the type its place in the statement asks.
            std::vector<std::string> values;
            for (const SqlValue& v : params) {
                if (const auto* n = std::get_if<long long>(&v)) {
                    values.push_back(std::to_string(*n));
                } else {
                    values.push_back(std::get<std::string>(v));
                }
            }
            std::vector<SqlRow> rows;
            {
                pqxx::work w(*c);
                const pqxx::result r =
                    w.exec_params(text, pqxx::prepare::make_dynamic_params(values));
                w.commit();
                for (const auto& row : r) {
                    SqlRow out;
                    for (const auto& field : row) {
                        if (field.is_null()) {
                            out.emplace_back();
                        } else {
                            out.emplace_back(field.as<std::string>());
                        }
                    }
                    rows.push_back(std::move(out));
                }
            }
            give(std::move(c));
            return rows;
        } catch (const pqxx::broken_connection& e) {
            // Dropped (when take() could not open one, it gave its place back itself).
            if (c) {
                c.reset();
                give(nullptr);
            }
            throw StoreError("PostgreSQL connection lost: " + oneLine(e.what()));
        } catch (const pqxx::failure& e) {
            if (c) give(std::move(c));
            throw StoreError("PostgreSQL: " + oneLine(e.what()));
        }
    }
    const char* kind() const override { return "postgresql"; }

private:
    // A connection of the few kept (one call each at a time); opened when none is idle and
    // fewer than max_ are open, else waited for.
    std::unique_ptr<pqxx::connection> take() {
        std::unique_lock<std::mutex> lock(mutex_);
        free_.wait(lock, [this] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            auto c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        ++open_;
        lock.unlock();
        try {
            return std::make_unique<pqxx::connection>(url_);
        } catch (...) {
            give(nullptr);
            throw;
        }
    }
    // Returns a connection (null or closed: it is dropped).
    void give(std::unique_ptr<pqxx::connection> c) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (c && c->is_open()) {
                idle_.push_back(std::move(c));
            } else {
                --open_;
            }
        }
        free_.notify_one();
    }

    std::string url_;
    int max_;
    std::mutex mutex_;
    std::condition_variable free_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    int open_ = 0;
};

}  // namespace

std::unique_ptr<SqlLink> openSqlLink(const std::string& url) {
    if (url.rfind("sqlite:", 0) == 0) return std::make_unique<SqliteLink>(url.substr(7));
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return std::make_unique<PostgresLink>(url, 4);
    }
    throw StoreError("unknown database \"" + url +
                     "\"; use sqlite:FILE or postgresql://USER@HOST:PORT/DATABASE");
}

}  // namespace scores
