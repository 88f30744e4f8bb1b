// `tiltorbit-scores backup [--db sqlite:FILE] DEST`: a consistent copy of a SQLite scores
// database, taken with SQLite's online backup API while servers keep reading and writing it.
//
// Invariants: the source is opened read-only and never changed. The copy is one snapshot (one
// read transaction, so games stored meanwhile are either in it whole or not at all), written
// beside DEST under a temporary name, checked (integrity_check) and only then renamed over
// DEST, so DEST is always either the old backup or a whole new one. PostgreSQL is refused with
// the advice to use pg_dump.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace scores {

// Runs the command: `args` are those after "backup". `defaultDatabase` gives the database when
// no --db is given (as the server's default; empty with its argument set to why not). Says
// what it did on `out`, errors on `err`. Returns 0 when DEST holds the copy, 1 when the copy
// failed, 2 for a bad command line.
int runBackup(const std::vector<std::string>& args,
              const std::function<std::string(std::string& why)>& defaultDatabase,
              std::ostream& out, std::ostream& err);

// The usage line of the command.
std::string backupUsage();

}  // namespace scores
