// The scores in one SQLite file: the default for a server on one machine (nothing to set up).
//
// One connection behind a mutex; the file is in WAL mode with synchronous=FULL, so a committed
// game is on disk before add() returns. Other processes may open the same file (SQLite locks
// it; writers wait up to 5 s), but servers that share scores should share PostgreSQL.
#pragma once

#include <memory>
#include <string>

#include "server/score_store.h"

namespace scores {

// Opens or creates the file `path` (its folder must exist). Throws StoreError.
std::unique_ptr<ScoreStore> openSqliteStore(const std::string& path);

}  // namespace scores
