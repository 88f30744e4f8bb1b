// Two score servers on one PostgreSQL behind nginx with TLS, with the configuration of
// docs/nginx-scores.conf: the site and the API through the proxy, each client its own rate
// limit and named in the logs, and every game answered 201 stored once while one server is
// killed under load.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <set>
#include <thread>

#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

const char* kNginx = "/usr/sbin/nginx";

void replaceAll(std::string& text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// nginx from Debian in a prefix of its own (no system service), in front of `a` and `b`, on
// 127.0.0.1 and a free port; stopped when the object goes.
class Nginx {
public:
    Nginx(const std::string& prefix, int a, int b) {
        std::filesystem::create_directories(prefix);
        const std::string cert = prefix + "/scores.crt";
        const std::string key = prefix + "/scores.key";
        const std::string openssl =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            key + " -out " + cert + " >" + prefix + "/openssl.log 2>&1";
        if (std::system(openssl.c_str()) != 0) {
            throw std::runtime_error("openssl failed: " + readFile(prefix + "/openssl.log"));
        }
        std::string site = readFile(TILT_NGINX_CONF);
        replaceAll(site, "127.0.0.1:8081", "127.0.0.1:" + std::to_string(a));
        replaceAll(site, "127.0.0.1:8082", "127.0.0.1:" + std::to_string(b));
        replaceAll(site, "/etc/ssl/tiltorbit/scores.crt", cert);
        replaceAll(site, "/etc/ssl/tiltorbit/scores.key", key);
        for (const char* folder : {"/body", "/proxy", "/fastcgi", "/uwsgi", "/scgi"}) {
            std::filesystem::create_directories(prefix + folder);
            chmod((prefix + folder).c_str(), 0777);
        }
        chmod(prefix.c_str(), 0755);
        chmod(std::filesystem::path(prefix).parent_path().c_str(), 0755);
        std::string lastError;
        for (int attempt = 0; attempt < 5 && pid_ <= 0; ++attempt) {
            port_ = scores_test::freePort();
            std::string server = site;
            replaceAll(server, "listen 443 ssl;",
                       "listen 127.0.0.1:" + std::to_string(port_) + " ssl;");
            // The main configuration around it: what /etc/nginx/nginx.conf gives a system nginx.
            writeFile(prefix + "/nginx.conf",
                      std::string(geteuid() == 0 ? "user nobody nogroup;\n" : "") +
                          "worker_processes 2;\npid " + prefix + "/nginx.pid;\nerror_log " +
                          prefix +
                          "/error.log;\nevents { worker_connections 1024; }\nhttp {\n"
                          "access_log " +
                          prefix + "/access.log;\nclient_body_temp_path " + prefix +
                          "/body;\nproxy_temp_path " + prefix + "/proxy;\nfastcgi_temp_path " +
                          prefix + "/fastcgi;\nuwsgi_temp_path " + prefix +
                          "/uwsgi;\nscgi_temp_path " + prefix + "/scgi;\n" + server + "\n}\n");
            pid_ = fork();
            if (pid_ == 0) {
                execl(kNginx, kNginx, "-p", prefix.c_str(), "-c", (prefix + "/nginx.conf").c_str(),
                      "-g", "daemon off;", static_cast<char*>(nullptr));
                _exit(127);
            }
            // Ready when it answers; a port taken meanwhile makes it exit: try another.
            const auto bound = Clock::now() + std::chrono::seconds(30);
            bool up = false;
            while (!up && Clock::now() < bound) {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = -1;
                    lastError = readFile(prefix + "/error.log");
                    break;
                }
                httplib::SSLClient probe("127.0.0.1", port_);
                probe.enable_server_certificate_verification(false);
                probe.set_connection_timeout(1, 0);
                up = static_cast<bool>(probe.Get("/api/health"));
                if (!up) std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            if (!up && pid_ > 0) {
                stop();
                lastError = "nginx did not answer: " + readFile(prefix + "/error.log");
            }
        }
        if (pid_ <= 0) throw std::runtime_error("nginx did not start: " + lastError);
        cert_ = cert;
    }
    ~Nginx() { stop(); }
    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // A client of the proxy from `source` (a 127.x address of its own), checking the
    // certificate made for it.
    std::unique_ptr<httplib::SSLClient> client(const std::string& source) const {
        auto c = std::make_unique<httplib::SSLClient>("127.0.0.1", port_);
        c->set_ca_cert_path(cert_.c_str());
        c->enable_server_certificate_verification(true);
        c->set_connection_timeout(10, 0);
        c->set_read_timeout(60, 0);
        c->set_socket_options([source](int sock) {
            sockaddr_in from{};
            from.sin_family = AF_INET;
            inet_pton(AF_INET, source.c_str(), &from.sin_addr);
            bind(sock, reinterpret_cast<sockaddr*>(&from), sizeof from);
        });
        return c;
    }

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::string cert_;
};

std::string submission(const std::string& tag, int score) {
    return json{
        {"name", "p " + tag}, {"mode", 0}, {"replay", scores_test::fakeReplay(0, score, tag)}}
        .dump();
}

TEST(ScoresProxy, TwoServersBehindNginxOneKilledUnderLoad) {
    if (access(kNginx, X_OK) != 0) GTEST_SKIP() << "nginx is not installed (scripts/setup.sh)";
    if (scores_test::postgres() == nullptr) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    std::filesystem::create_directories(dir.file("site"));
    writeFile(dir.file("site/index.html"), "<!doctype html>the game");
    const std::string db = scores_test::newDatabase("postgresql", dir.path());
    const std::vector<std::string> args = {
        "--db",          db,          "--site",  dir.file("site"),
        "--trust-proxy", "127.0.0.1", "--rate",  "120",
        "--workers",     "2",         "--queue", "200"};
    scores_test::ServerProcess a(TILT_SCORES_FAKE, args, dir.file("a.log"));
    scores_test::ServerProcess b(TILT_SCORES_FAKE, args, dir.file("b.log"));
    Nginx nginx(dir.file("nginx"), a.port(), b.port());

    // The site and the API through TLS.
    {
        auto c = nginx.client("127.0.0.9");
        auto page = c->Get("/");
        ASSERT_TRUE(page) << httplib::to_string(page.error());
        EXPECT_EQ(page->status, 200);
        EXPECT_EQ(page->body, "<!doctype html>the game");
        EXPECT_EQ(c->Get("/api/health")->status, 200);
    }

    // One greedy client uses up its own rate (40 at once on each server, then 2 a second: it
    // would need over two minutes for 600 without a 429); the next clients are not held back
    // by it. The load below stays inside each client's 40.
    {
        auto greedy = nginx.client("127.0.0.8");
        int limited = 0;
        for (int i = 0; i < 600 && limited < 2; ++i) {
            auto r = greedy->Post("/api/scores", submission("g" + std::to_string(i), i % 50),
                                  "application/json");
            ASSERT_TRUE(r);
            if (r->status == 429)
                ++limited;
            else
                ASSERT_EQ(r->status, 201) << r->body;
        }
        EXPECT_EQ(limited, 2) << "the greedy client was never limited";
        for (int k = 0; k < 4; ++k) {
            auto other = nginx.client("127.0.0." + std::to_string(20 + k));
            auto r = other->Post("/api/scores", submission("o" + std::to_string(k), 1),
                                 "application/json");
            ASSERT_TRUE(r);
            EXPECT_EQ(r->status, 201) << r->body;
        }
    }

    // Load from twelve clients; B is killed a third of the way. A client resends a game whose
    // answer it did not get (502 from the proxy, or no answer), as the game's hosts do.
    constexpr int kClients = 12;
    constexpr int kGames = 20;
    std::mutex mutex;
    std::map<std::string, long long> stored, found;
    std::atomic<int> answered{0}, lost{0};
    auto client = [&](int k) {
        auto c = nginx.client("127.0.0." + std::to_string(100 + k));
        for (int g = 0; g < kGames; ++g) {
            const std::string tag = "c" + std::to_string(k) + "-" + std::to_string(g);
            bool done = false;
            for (int attempt = 0; attempt < 10 && !done; ++attempt) {
                auto r =
                    c->Post("/api/scores", submission(tag, (k * 7 + g) % 50), "application/json");
                if (!r || r->status == 502 || r->status == 503 || r->status == 504) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    continue;
                }
                done = true;
                ++answered;
                const json reply = json::parse(r->body, nullptr, false);
                std::lock_guard<std::mutex> lock(mutex);
                if (r->status == 201) {
                    EXPECT_FALSE(stored.count(tag)) << tag << " answered 201 twice";
                    stored[tag] = reply["id"].get<long long>();
                } else if (r->status == 409) {
                    found[tag] = reply["id"].get<long long>();
                } else {
                    ADD_FAILURE() << r->status << " " << r->body;
                }
            }
            if (!done) ++lost;
        }
    };
    std::vector<std::thread> clients;
    for (int k = 0; k < kClients; ++k) clients.emplace_back(client, k);
    const auto bound = Clock::now() + std::chrono::seconds(120);
    while (answered < kClients * kGames / 3 && Clock::now() < bound) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    b.stop(SIGKILL);
    for (auto& t : clients) t.join();
    EXPECT_EQ(lost, 0);

    pqxx::connection c(db);
    pqxx::read_transaction w(c);
    std::map<long long, std::string> rows;
    for (const auto& row : w.exec("SELECT id, replay FROM scores WHERE name LIKE 'p c%'")) {
        rows[row[0].as<long long>()] = row[1].as<std::string>();
    }
    for (const auto& [tag, id] : stored) {
        ASSERT_TRUE(rows.count(id)) << tag << " answered 201 but is not stored";
        EXPECT_NE(rows[id].find(" " + tag + "\n"), std::string::npos) << tag;
    }
    for (const auto& [tag, id] : found) {
        ASSERT_TRUE(rows.count(id)) << tag;
        EXPECT_NE(rows[id].find(" " + tag + "\n"), std::string::npos) << tag;
    }
    EXPECT_EQ(stored.size() + found.size(), static_cast<std::size_t>(kClients * kGames));
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kClients * kGames)) << "a game stored twice";

    // The logs name the clients, not the proxy.
    const std::string logs = readFile(dir.file("a.log")) + readFile(dir.file("b.log"));
    for (int k = 0; k < kClients; ++k) {
        EXPECT_NE(logs.find("Z 127.0.0." + std::to_string(100 + k) + " POST \"/api/scores\""),
                  std::string::npos)
            << k;
    }
    EXPECT_EQ(logs.find("Z 127.0.0.1 POST"), std::string::npos) << "a request logged as the proxy";
}

}  // namespace
