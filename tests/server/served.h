// A score server in-process on 127.0.0.1 and a free port, with SQLite in a temporary folder or
// the database given (and its keepers) and the verifier given, running until the object goes; its
// log kept in memory.
#pragma once

#include <httplib.h>

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "server/keepers.h"
#include "server/score_store.h"
#include "server/scores_server.h"
#include "server/verify_pool.h"
#include "tests/services/temp_dir.h"

namespace scores_test {

// A server on 127.0.0.1 and a free port, running until the object goes.
class Served {
public:
    Served(const scores::ServerDef& def, scores::Verifier verifier, unsigned workers = 2,
           std::size_t queue = 16)
        : Served("", def, std::move(verifier), workers, queue) {}
    // On the database `url` (--db's form); empty: SQLite in a temporary folder.
    Served(const std::string& url, const scores::ServerDef& def, scores::Verifier verifier,
           unsigned workers = 2, std::size_t queue = 16)
        : store_(scores::openStore(url.empty() ? "sqlite:" + dir_.file("scores.sqlite") : url)),
          keepers_(scores::openKeepers(url.empty() ? "sqlite:" + dir_.file("scores.sqlite") : url)),
          def_(withKeepers(def, keepers_.get())),
          pool_(scores::VerifyPoolDef{workers, queue}, std::move(verifier)),
          server_(def_, *store_, pool_, log_) {
        port_ = server_.bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_.run(); });
    }
    ~Served() { stop(); }
    void stop() {
        if (!thread_.joinable()) return;
        server_.stop();
        thread_.join();
    }

    httplib::Client client() const {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(30, 0);
        return c;
    }
    int port() const { return port_; }
    scores::ScoreStore& store() { return *store_; }
    // Names, bans, review states (server/keepers.h) of its database.
    scores::Keepers& keepers() { return *keepers_; }
    scores::VerifyPool& pool() { return pool_; }
    std::vector<std::string> logLines() {
        stop();
        std::vector<std::string> lines;
        std::istringstream in(log_.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

private:
    TempDir dir_;
    std::ostringstream log_;
    static scores::ServerDef withKeepers(scores::ServerDef def, scores::Keepers* keepers) {
        def.keepers = keepers;
        return def;
    }

    std::unique_ptr<scores::ScoreStore> store_;
    std::unique_ptr<scores::Keepers> keepers_;
    scores::ServerDef def_;
    scores::VerifyPool pool_;
    scores::ScoresServer server_;
    int port_ = -1;
    std::thread thread_;
};

}  // namespace scores_test
