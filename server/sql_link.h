// One connection to the scores database for the few statements of the keepers (names, bans,
// review, the server's secret): text SQL with numbered parameters, rows of text.
//
// Invariants: statements are written once for both databases with "?1", "?2"... parameters
// (PostgreSQL's link rewrites them "$1"...); every value goes as a parameter, never into the
// SQL. Calls from several threads are safe: on SQLite they take turns on one connection, on
// PostgreSQL up to 4 run at once, each on a connection of its own (one that broke is dropped and
// another opened by a later call). Each call is one transaction. A NULL reads as an unset
// optional.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace scores {

using SqlValue = std::variant<long long, std::string>;
using SqlRow = std::vector<std::optional<std::string>>;

class SqlLink {
public:
    virtual ~SqlLink() = default;
    // Runs one statement and returns its rows. Throws StoreError (score_store.h).
    virtual std::vector<SqlRow> run(const std::string& sql,
                                    const std::vector<SqlValue>& params = {}) = 0;
    // "sqlite" or "postgresql".
    virtual const char* kind() const = 0;
};

// A link to the database at `url` (as openStore() takes it). Throws StoreError.
std::unique_ptr<SqlLink> openSqlLink(const std::string& url);

}  // namespace scores
