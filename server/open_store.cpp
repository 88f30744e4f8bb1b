/*
 * Chooses the score database by the prefix of its URL and throws StoreError for one it does not
 * know.
 */
#include "server/postgres_store.h"
#include "server/score_store.h"
#include "server/sqlite_store.h"

namespace scores {

std::unique_ptr<ScoreStore> openStore(const std::string& url, const StoreDef& def) {
    // rfind from position 0 can match at the start alone, so this is a prefix test.
    if (url.rfind("sqlite:", 0) == 0) {
        const std::string path = url.substr(7);
        if (path.empty()) throw StoreError("--db sqlite:FILE needs a file name after \"sqlite:\"");
        return openSqliteStore(path);
    }
    if (url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0) {
        return openPostgresStore(url, def.connections);
    }
    throw StoreError("unknown database \"" + url +
                     "\"; use sqlite:FILE or postgresql://USER@HOST:PORT/DATABASE");
}

}  // namespace scores
