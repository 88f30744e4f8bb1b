// Score servers as separate processes on one database: a restart loses nothing, and many
// clients submitting at once to two servers on one PostgreSQL, one of them killed with SIGKILL
// part way, leave every game that was answered 201 in the table exactly once.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <set>
#include <thread>

#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

using scores_test::fakeSubmission;

const std::vector<std::string> kServerArgs = {"--rate", "0", "--workers", "2", "--queue", "200"};

TEST(ScoresProcesses, ARestartAfterSigkillLosesNoStoredGame) {
    TempDir dir;
    const std::string db = "sqlite:" + dir.file("scores.sqlite");
    std::vector<long long> ids;
    {
        std::vector<std::string> args = kServerArgs;
        args.insert(args.end(), {"--db", db});
        scores_test::ServerProcess server(TILT_SCORES_FAKE, args, dir.file("log"));
        httplib::Client c("127.0.0.1", server.port());
        for (int i = 0; i < 8; ++i) {
            auto r = c.Post("/api/scores", fakeSubmission(0, i * 3, "r" + std::to_string(i)),
                            "application/json");
            ASSERT_TRUE(r);
            ASSERT_EQ(r->status, 201);
            ids.push_back(json::parse(r->body)["id"].get<long long>());
        }
        server.stop(SIGKILL);  // no chance to close anything
    }
    std::vector<std::string> args = kServerArgs;
    args.insert(args.end(), {"--db", db});
    scores_test::ServerProcess again(TILT_SCORES_FAKE, args, dir.file("log"));
    httplib::Client c("127.0.0.1", again.port());
    const json top = json::parse(c.Get("/api/top?mode=0&limit=100")->body);
    ASSERT_EQ(top["scores"].size(), 8u);
    EXPECT_EQ(top["scores"][0]["id"], ids[7]);
    EXPECT_EQ(top["scores"][0]["score"], 21);
    for (long long id : ids) {
        EXPECT_EQ(c.Get("/api/replays/" + std::to_string(id))->status, 200) << id;
    }
}

// A stop that comes the moment the server says it listens (a supervisor's, or a test's that
// wanted only a port) ends it, though its accept loop may not have begun yet: it used to be
// lost then, and the server served on.
TEST(ScoresProcesses, ASigtermRightAfterTheListeningLineEndsTheServer) {
    TempDir dir;
    for (int i = 0; i < 20; ++i) {
        std::vector<std::string> args = kServerArgs;
        args.insert(args.end(), {"--db", "sqlite:" + dir.file("scores.sqlite")});
        scores_test::ServerProcess server(TILT_SCORES_FAKE, args, dir.file("log"));
        const pid_t pid = server.pid();
        ::kill(pid, SIGTERM);
        int status = 0;
        bool ended = false;
        for (int t = 0; t < 6000 && !ended; ++t) {
            ended = ::waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
        }
        server.forget();
        ASSERT_TRUE(ended) << "try " << i << ": still serving a minute after SIGTERM";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "try " << i;
    }
}

// The program's refusals at start: a bad command line (2), a database it cannot open (1).
TEST(ScoresProcesses, RefusesToStartWithTheReason) {
    TempDir dir;
    const std::string log = dir.file("log");
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--workers", "x"}, "bad value 'x' for --workers"},
        {{"--db", "mysql://x"}, "unknown database"},
        {{"--db", "sqlite:" + dir.file("no/such/folder/s.sqlite")}, "cannot open the SQLite file"},
        {{"--db", "postgresql://tilt@127.0.0.1:1/none"}, "PostgreSQL"},
        {{"--db", "sqlite:" + dir.file("s.sqlite"), "--site", dir.file("missing")},
         "is not a folder"},
    };
    for (const auto& [args, message] : cases) {
        writeFile(log, "");
        EXPECT_THROW(scores_test::ServerProcess(TILT_SCORES_FAKE, args, log), std::runtime_error);
        EXPECT_NE(readFile(log).find(message), std::string::npos) << readFile(log);
    }
}

TEST(ScoresProcesses, TwoServersOnOnePostgresOneKilledMidStream) {
    if (scores_test::postgres() == nullptr) {
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
    }
    TempDir dir;
    const std::string db = scores_test::newDatabase("postgresql", dir.path());
    std::vector<std::string> args = kServerArgs;
    args.insert(args.end(), {"--db", db, "--connections", "6"});
    scores_test::ServerProcess a(TILT_SCORES_FAKE, args, dir.file("a.log"));
    scores_test::ServerProcess b(TILT_SCORES_FAKE, args, dir.file("b.log"));

    constexpr int kClients = 16;
    constexpr int kGames = 30;  // each; every third one is also sent by the next client
    std::mutex mutex;
    std::map<std::string, long long> stored;  // game tag -> id answered with 201
    std::map<std::string, long long> found;   // game tag -> id answered with 409
    std::multimap<long long, std::string> createdIds;
    std::atomic<int> answered{0};
    std::atomic<bool> bKilled{false};
    std::atomic<int> unexpected{0};

    auto client = [&](int k) {
        httplib::Client toA("127.0.0.1", a.port());
        httplib::Client toB("127.0.0.1", b.port());
        for (auto* c : {&toA, &toB}) {
            c->set_read_timeout(60, 0);
            c->set_connection_timeout(5, 0);
        }
        for (int g = 0; g < kGames; ++g) {
            std::vector<int> owners = {k};
            if (g % 3 == 0) owners.push_back((k + 1) % kClients);
            for (int owner : owners) {
                const std::string tag = std::to_string(owner) + "-" + std::to_string(g);
                const std::string body = fakeSubmission(g % 2, (owner * 7 + g) % 50, tag);
                // Alternate between the servers; a submission that B never answered (it was
                // killed) goes to A again, as a client would retry.
                bool useB = (g + k) % 2 == 1 && !bKilled;
                for (int attempt = 0; attempt < 2; ++attempt) {
                    auto r = (useB ? toB : toA).Post("/api/scores", body, "application/json");
                    if (!r) {
                        if (useB) {
                            useB = false;
                            continue;
                        }
                        ++unexpected;
                        break;
                    }
                    ++answered;
                    const json reply = json::parse(r->body);
                    std::lock_guard<std::mutex> lock(mutex);
                    if (r->status == 201) {
                        const long long id = reply["id"].get<long long>();
                        EXPECT_FALSE(stored.count(tag)) << tag << " stored twice";
                        stored[tag] = id;
                        createdIds.emplace(id, tag);
                    } else if (r->status == 409) {
                        found[tag] = reply["id"].get<long long>();
                    } else {
                        ++unexpected;
                        ADD_FAILURE() << r->status << " " << r->body;
                    }
                    break;
                }
            }
        }
    };
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k) clients.emplace_back(client, k);
    // Kill B once the stream is well under way.
    while (answered < kClients * kGames / 3)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    bKilled = true;
    b.stop(SIGKILL);
    for (auto& t : clients) t.join();
    EXPECT_EQ(unexpected, 0);

    pqxx::connection c(db);
    pqxx::read_transaction w(c);
    std::map<long long, std::string> rows;  // id -> replay
    for (const auto& row : w.exec("SELECT id, replay, score FROM scores")) {
        rows[row[0].as<long long>()] = row[1].as<std::string>();
    }
    // Every 201 is a row of its own, with the replay that was sent.
    EXPECT_EQ(createdIds.size(), stored.size());
    for (const auto& [tag, id] : stored) {
        ASSERT_TRUE(rows.count(id)) << tag << " answered 201 but is not stored";
        EXPECT_NE(rows[id].find(" " + tag + "\n"), std::string::npos) << tag;
    }
    // A 409 names the row of that same game (stored by either server, maybe just before B died).
    for (const auto& [tag, id] : found) {
        ASSERT_TRUE(rows.count(id)) << tag;
        EXPECT_NE(rows[id].find(" " + tag + "\n"), std::string::npos) << tag;
    }
    // Every game was answered in the end, and the table has one row per game, no more.
    std::set<std::string> games;
    for (const auto& [tag, id] : stored) games.insert(tag);
    for (const auto& [tag, id] : found) games.insert(tag);
    EXPECT_EQ(games.size(), static_cast<std::size_t>(kClients * kGames));
    EXPECT_EQ(rows.size(), games.size());
    EXPECT_GT(found.size(), 0u);
}

}  // namespace
