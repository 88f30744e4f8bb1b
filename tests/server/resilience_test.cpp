// The score server as a process under what operators meet: a port already taken, bursts of
// connections, slow clients holding on while it is told to stop, a disk that fills, a
// PostgreSQL that goes away and comes back.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "server/score_store.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The backlog of the socket listening on `port`, as `ss` shows it (Send-Q); -1 without ss.
int backlogOf(int port) {
    const std::string command = "ss -ltnH 'sport = :" + std::to_string(port) + "' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) return -1;
    char state[32] = {};
    int recvQ = 0;
    int sendQ = -1;
    const int got = std::fscanf(p, "%31s %d %d", state, &recvQ, &sendQ);
    pclose(p);
    return got == 3 ? sendQ : -1;
}

TEST(ScoresResilience, ABusyPortIsAnErrorOfOneLineAndTheBacklogIsLarge) {
    TempDir dir;
    scores_test::ServerProcess first(TILT_SCORES_FAKE, {"--db", "sqlite:" + dir.file("a.sqlite")},
                                     dir.file("a.log"));
    const int backlog = backlogOf(first.port());
    if (backlog < 0) {
        ADD_FAILURE() << "ss (iproute2) is needed to read the backlog";
    } else {
        EXPECT_GE(backlog, 511);
    }
    const std::string port = "127.0.0.1:" + std::to_string(first.port());
    EXPECT_THROW(scores_test::ServerProcess(
                     TILT_SCORES_FAKE, {"--listen", port, "--db", "sqlite:" + dir.file("b.sqlite")},
                     dir.file("b.log")),
                 std::runtime_error);
    const auto lines = linesOf(readFile(dir.file("b.log")));
    ASSERT_EQ(lines.size(), 1u) << readFile(dir.file("b.log"));
    EXPECT_NE(lines[0].find("cannot listen on " + port), std::string::npos) << lines[0];
    // The first one still has the port to itself.
    httplib::Client c("127.0.0.1", first.port());
    EXPECT_EQ(c.Get("/api/health")->status, 200);
}

// Clients from 127.0.0.2 that send a byte of their headers every 200 ms, and connect again
// when they are dropped or turned away, until `done`.
class Tricklers {
public:
    Tricklers(int port, int count, std::atomic<bool>& done) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([port, &done] {
                const auto bound = Clock::now() + std::chrono::seconds(90);
                while (!done && Clock::now() < bound) {
                    try {
                        scores_test::RawConnection c(port, "127.0.0.2");
                        if (!c.send("GET /api/health HTTP/1.1\r\nX-Slow: ")) continue;
                        while (!done && Clock::now() < bound && !c.closedWithin(200)) {
                            if (!c.send("a")) break;
                        }
                    } catch (const std::exception&) {
                        // refused while the server stops: try again, or end with `done`
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
            });
        }
    }
    ~Tricklers() {
        for (auto& t : threads_) t.join();
    }

private:
    std::vector<std::thread> threads_;
};

TEST(ScoresResilience, SlowClientsNeitherStarveOthersNorHoldBackSigterm) {
    TempDir dir;
    scores_test::ServerProcess server(
        TILT_SCORES_FAKE,
        {"--db", "sqlite:" + dir.file("s.sqlite"), "--threads", "16", "--per-client", "6"},
        dir.file("log"));
    std::atomic<bool> done{false};
    {
        Tricklers slow(server.port(), 40, done);
        // Health checks from another client all get through while the slow ones hold on.
        int healthy = 0;
        for (int i = 0; i < 20; ++i) {
            httplib::Client c("127.0.0.1", server.port());
            c.set_connection_timeout(10, 0);
            c.set_read_timeout(10, 0);
            auto r = c.Get("/api/health");
            if (r && r->status == 200) ++healthy;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        EXPECT_EQ(healthy, 20);
        // SIGTERM ends it while they go on (the bound here is only on a hang; it takes ~3 s).
        kill(server.pid(), SIGTERM);
        const auto sent = Clock::now();
        int status = 0;
        pid_t ended = 0;
        while ((ended = waitpid(server.pid(), &status, WNOHANG)) == 0 &&
               Clock::now() - sent < std::chrono::seconds(30)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        done = true;
        EXPECT_EQ(ended, server.pid()) << "the server did not end after SIGTERM";
        if (ended == server.pid()) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            server.forget();
        }
        std::printf("SIGTERM to exit with 40 slow clients: %.2f s\n",
                    std::chrono::duration<double>(Clock::now() - sent).count());
    }
}

// A file size limit on the server process makes its database's file stop growing, as a full
// disk does: stores fail, and health says so.
TEST(ScoresResilience, HealthIsUnavailableWhenTheDatabaseCannotWrite) {
    TempDir dir;
    scores_test::ServerProcess server(TILT_SCORES_FAKE,
                                      {"--db", "sqlite:" + dir.file("s.sqlite"), "--rate", "0"},
                                      dir.file("log"), -1, 2 * 1024 * 1024);
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(30, 0);
    ASSERT_EQ(c.Get("/api/health")->status, 200);
    int failedAt = -1;
    for (int i = 0; i < 40 && failedAt < 0; ++i) {
        const std::string replay =
            scores_test::fakeReplay(0, i, std::to_string(i) + std::string(200 * 1024, 'x'));
        auto r = c.Post("/api/scores", json{{"name", "d"}, {"mode", 0}, {"replay", replay}}.dump(),
                        "application/json");
        ASSERT_TRUE(r);
        if (r->status == 503)
            failedAt = i;
        else
            ASSERT_EQ(r->status, 201) << r->body;
    }
    ASSERT_GE(failedAt, 1) << "the file size limit never stopped a store";
    auto health = c.Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503) << health->body;
}

// PostgreSQL down: the server keeps answering (503) but tries to reconnect with a growing
// wait, not on every request; when the database is back, so is the server.
TEST(ScoresResilience, ReconnectingToPostgresBacksOff) {
    if (scores_test::postgres() == nullptr) {
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
    }
    TempDir dir;
    const std::string db = scores_test::newDatabase("postgresql", dir.path());
    std::unique_ptr<scores::ScoreStore> store = scores::openStore(db, scores::StoreDef{2});
    ASSERT_TRUE(store->healthy());
    scores_test::ScratchPostgres& pg = *scores_test::postgres();
    pg.stop();
    // In its place, a listener that counts the connection attempts and closes each at once.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    int yes = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(pg.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(listener, 64), 0);
    std::atomic<int> attempts{0};
    std::atomic<bool> counting{true};
    std::thread counter([&] {
        while (counting) {
            timeval wait{0, 50 * 1000};
            fd_set set;
            FD_ZERO(&set);
            FD_SET(listener, &set);
            if (select(listener + 1, &set, nullptr, nullptr, &wait) <= 0) continue;
            const int client = accept(listener, nullptr, nullptr);
            if (client >= 0) {
                ++attempts;
                close(client);
            }
        }
    });
    const auto began = Clock::now();
    int calls = 0;
    for (; calls < 300; ++calls) {
        EXPECT_FALSE(store->healthy());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count();
    counting = false;
    counter.join();
    close(listener);
    // Waits of 100 ms doubling: about log2(elapsed / 100 ms) + 2 attempts (libpq may open two
    // connections for one, with and without TLS); without back-off, one a call.
    const double expected = std::log2(1.0 + ms / 100.0) + 2;
    EXPECT_LE(attempts, 2 * expected + 2) << calls << " calls in " << ms << " ms";
    pg.start();
    bool back = false;
    for (int i = 0; i < 600 && !back; ++i) {  // up to a minute; the wait is at most 5 s
        back = store->healthy();
        if (!back) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(back) << "the store did not reconnect";
    EXPECT_TRUE(store->top(0, 10).empty());
}

}  // namespace
