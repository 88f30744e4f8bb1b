#include "server/backup.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

namespace scores {

namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

// Opens `path` with `flags`; null with `why` set when it cannot.
Db open(const std::string& path, int flags, std::string& why) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        why = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 10000);
    return db;
}

// The first column of the first row of `sql`, as text; empty with `why` set on an error.
std::string scalar(sqlite3* db, const char* sql, std::string& why) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return "";
    }
    std::string value;
    if (sqlite3_step(stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        value = text != nullptr ? text : "";
    } else {
        why = sqlite3_errmsg(db);
    }
    sqlite3_finalize(stmt);
    return value;
}

// Copies `source` into the new file `copy` in one snapshot and checks it; the number of games
// copied, or -1 with `why` set.
long long copyDatabase(const std::string& source, const std::string& copy, std::string& why) {
    Db from = open(source, SQLITE_OPEN_READONLY, why);
    if (!from) return -1;
    Db to = open(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE, why);
    if (!to) return -1;
    sqlite3_backup* backup = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (backup == nullptr) {
        why = sqlite3_errmsg(to.get());
        return -1;
    }
    // All pages in one step: one read transaction on the source, so the copy is one snapshot;
    // writers go on meanwhile (WAL), and a busy source is waited for by the busy timeout.
    int rc = sqlite3_backup_step(backup, -1);
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
        sqlite3_sleep(100);
        rc = sqlite3_backup_step(backup, -1);
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        why = sqlite3_errstr(rc);
        return -1;
    }
    const std::string check = scalar(to.get(), "PRAGMA integrity_check", why);
    if (check != "ok") {
        if (why.empty()) why = "the copy fails its integrity check: " + check;
        return -1;
    }
    const std::string games = scalar(to.get(), "SELECT COUNT(*) FROM scores", why);
    if (games.empty()) {
        why = "the database holds no scores table: " + why;
        return -1;
    }
    return std::stoll(games);
}

// Flushes `path` (a file or a folder) to the disk; false when it cannot.
bool sync(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

}  // namespace

std::string backupUsage() {
    return "       tiltorbit-scores backup [--db sqlite:FILE] DEST\n";
}

int runBackup(const std::vector<std::string>& args,
              const std::function<std::string(std::string& why)>& defaultDatabase,
              std::ostream& out, std::ostream& err) {
    std::string db;
    std::string dest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--db" && i + 1 < args.size()) {
            db = args[++i];
        } else if (a.rfind("--db=", 0) == 0) {
            db = a.substr(5);
        } else if (a.empty() || a[0] == '-' || !dest.empty()) {
            err << "tiltorbit-scores backup: unexpected argument '" << a << "'\nusage:\n"
                << backupUsage();
            return 2;
        } else {
            dest = a;
        }
    }
    if (dest.empty()) {
        err << "tiltorbit-scores backup: give the file to write the copy to\nusage:\n"
            << backupUsage();
        return 2;
    }
    if (db.empty()) {
        std::string why;
        db = defaultDatabase(why);
        if (db.empty()) {
            err << "tiltorbit-scores backup: " << why << "; give --db sqlite:FILE\n";
            return 1;
        }
    }
    if (db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0) {
        err << "tiltorbit-scores backup: copies SQLite databases only; back up PostgreSQL with "
               "pg_dump (docs/scores.md, \"Backups\")\n";
        return 2;
    }
    if (db.rfind("sqlite:", 0) != 0 || db.size() == 7) {
        err << "tiltorbit-scores backup: --db must be sqlite:FILE, not '" << db << "'\n";
        return 2;
    }
    const std::string source = db.substr(7);
    if (!std::filesystem::is_regular_file(source)) {
        err << "tiltorbit-scores backup: there is no database at " << source << "\n";
        return 1;
    }
    const std::filesystem::path target = std::filesystem::absolute(dest);
    const std::string temporary =
        (target.parent_path() / ("." + target.filename().string() + ".partial-" +
                                 std::to_string(static_cast<long>(::getpid()))))
            .string();
    std::error_code ec;
    std::filesystem::remove(temporary, ec);
    std::string why;
    const long long games = copyDatabase(source, temporary, why);
    if (games < 0 || !sync(temporary)) {
        std::filesystem::remove(temporary, ec);
        err << "tiltorbit-scores backup: cannot copy " << source << " to " << target.string()
            << ": " << (why.empty() ? "the copy could not be written to the disk" : why) << "\n";
        return 1;
    }
    std::filesystem::rename(temporary, target, ec);
    if (ec || !sync(target.parent_path().string())) {
        std::filesystem::remove(temporary, ec);
        err << "tiltorbit-scores backup: cannot write " << target.string() << ": "
            << (ec ? ec.message() : "its folder could not be written to the disk") << "\n";
        return 1;
    }
    out << "tiltorbit-scores: backed up " << games << " games from " << source << " to "
        << target.string() << "\n";
    return 0;
}

}  // namespace scores
