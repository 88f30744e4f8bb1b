/*
 * Hands out numbered database URLs and starts the shared cluster lazily, at the first PostgreSQL
 * request.
 */
#include "tests/server/databases.h"

#include <memory>
#include <stdexcept>

namespace scores_test {

ScratchPostgres* postgres() {
    static std::unique_ptr<ScratchPostgres> cluster;
    static bool tried = false;
    // `tried` is set before the attempt, so a missing installation or a throwing constructor is
    // not tried again; later calls return null.
    if (!tried) {
        tried = true;
        if (!ScratchPostgres::binDir().empty()) cluster = std::make_unique<ScratchPostgres>();
    }
    return cluster.get();
}

std::string newDatabase(const std::string& kind, const std::string& folder) {
    static int count = 0;
    ++count;
    if (kind == "sqlite")
        return "sqlite:" + folder + "/scores-" + std::to_string(count) + ".sqlite";
    ScratchPostgres* pg = postgres();
    if (pg == nullptr) throw std::runtime_error("PostgreSQL is not installed");
    return pg->createDatabase("scores_" + std::to_string(count));
}

}  // namespace scores_test
