// The scores in PostgreSQL (libpqxx): for several servers that share one set of scores.
//
// A few connections are kept open and lent to one call at a time; a connection that broke is
// opened again on the next call. add() is one transaction: the insert (which does nothing when
// the replay's key is already stored, whichever server stored it) and the rank read after it,
// so two servers never count a game twice and a game answered as stored is committed. Ids come
// from the table's identity column. The table is created under an advisory lock, so servers
// that start at once do not race.
#pragma once

#include <memory>
#include <string>

#include "server/score_store.h"

namespace scores {

// Connects to `url` (libpq's connection URI or key=value string). Throws StoreError.
std::unique_ptr<ScoreStore> openPostgresStore(const std::string& url, int connections);

}  // namespace scores
