// The score server against clients that misbehave, in-process on SQLite with the fake
// verifier: bodies too large, cut short, without a length, slow to arrive; methods a path does
// not take; bodies that are not what they claim; too many connections from one client; site
// paths that lead out of the folder or carry control bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/fake_verifier.h"
#include "tests/server/raw_http.h"
#include "tests/server/served.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using scores_test::exchange;
using scores_test::RawConnection;
using scores_test::Served;
using scores_test::statusOf;

scores::ServerDef small() {
    scores::ServerDef def;
    def.rateLimit.perMinute = 0;
    def.maxReplayBytes = 1000;
    def.maxBodyBytes = 4000;
    def.readTimeoutSeconds = 2;
    def.requestSeconds = 2;
    return def;
}

std::string chunk(const std::string& data) {
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", data.size());
    return size + data + "\r\n";
}

std::string post(const std::string& headers, const std::string& body) {
    return "POST /api/scores HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" + headers + "\r\n" +
           body;
}

std::string sized(const std::string& body) {
    return post(
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
        body);
}

std::string errorOf(const std::string& answer) {
    const std::size_t at = answer.find("\r\n\r\n");
    const json body =
        json::parse(at == std::string::npos ? "" : answer.substr(at + 4), nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : "";
}

TEST(ScoresHardening, EachFaultGetsItsStatusAndTrueReason) {
    std::atomic<int> played{0};
    Served s(small(), [&](const std::string& text) {
        ++played;
        return scores_test::fakeVerify(text);
    });
    const std::string fine = scores_test::fakeReplay(0, 5, "x");
    const std::string good = json{{"name", "a"}, {"mode", 0}, {"replay", fine}}.dump();
    struct Case {
        std::string name;
        std::string request;
        int status;
        std::string reason;  // part of the one-line reason
        std::string header;  // a header the answer must have
    };
    const std::vector<Case> cases = {
        {"chunked body over the limit",
         post("Transfer-Encoding: chunked\r\n",
              chunk(std::string(3000, ' ')) + chunk(std::string(3000, ' ')) + "0\r\n\r\n"),
         413, "too large", ""},
        {"length over the limit", post("Content-Length: 10000000\r\n", ""), 413, "too large", ""},
        {"no length", post("", good), 411, "Content-Length", ""},
        {"length and chunked", post("Content-Length: 5\r\nTransfer-Encoding: chunked\r\n", ""), 400,
         "both", ""},
        {"put", "PUT /api/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}", 405, "POST",
         "Allow: POST, OPTIONS"},
        {"delete", "DELETE /api/top HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 405, "GET",
         "Allow: GET, HEAD, OPTIONS"},
        {"number out of range",
         sized(R"({"name":"a","mode":1e400,"replay":")" + fine.substr(0, fine.size() - 1) + "\"}"),
         400, "out of range", ""},
        {"name not UTF-8", sized("{\"name\":\"a\xff\xfe\",\"mode\":0,\"replay\":\"x\"}"), 400,
         "not UTF-8", ""},
        {"overlong UTF-8", sized("{\"name\":\"\xc0\xaf\",\"mode\":0,\"replay\":\"x\"}"), 400,
         "not UTF-8", ""},
        {"mode of no game",
         sized(json{{"name", "a"}, {"mode", 7}, {"replay", scores_test::fakeReplay(7, 1, "m")}}
                   .dump()),
         400, "not a mode of the game", ""},
        {"negative id", "GET /api/replays/-1 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 404,
         "no stored game", ""},
        {"huge id",
         "GET /api/replays/99999999999999999999 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
         404, "no stored game", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string answer = exchange(s.port(), k.request);
        EXPECT_EQ(statusOf(answer), k.status) << answer.substr(0, 200);
        EXPECT_NE(errorOf(answer).find(k.reason), std::string::npos) << answer.substr(0, 300);
        if (!k.header.empty()) {
            EXPECT_NE(answer.find(k.header), std::string::npos) << answer;
        }
    }
    EXPECT_EQ(played, 0) << "a refused submission was played";
    EXPECT_TRUE(s.store().top(0, 10).empty());
    EXPECT_EQ(statusOf(exchange(s.port(), sized(good))), 201);  // the same server still serves
}

// A request must arrive whole within the deadline however its bytes trickle in: the read
// time-out alone (reset by every byte) would let it hold a thread for ever.
TEST(ScoresHardening, TricklingRequestsEndAtTheDeadline) {
    Served s(small(), scores_test::fakeVerify);
    struct Case {
        std::string name;
        std::string start;  // sent at once
        std::string drip;   // then one byte of it every 100 ms, as long as the server listens
        int status;         // 0: dropped without an answer
    };
    const std::vector<Case> cases = {
        {"headers", "GET /api/health HTTP/1.1\r\nX-Slow: ", std::string(600, 'a'), 0},
        {"body", post("Content-Length: 600\r\n", ""), std::string(600, 'a'), 408},
        {"chunked body that never ends", post("Transfer-Encoding: chunked\r\n", ""),
         std::string(150, 'a') + std::string(150, 'b'), 408},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        RawConnection c(s.port());
        ASSERT_TRUE(c.send(k.start));
        std::string drip = k.drip;
        if (k.name.find("chunked") != std::string::npos) drip = chunk(std::string(400, 'c'));
        bool cut = false;
        // 600 bytes at 100 ms would take a minute; the deadline is 2 s.
        for (char byte : drip) {
            if (c.closedWithin(100)) {
                cut = true;
                break;
            }
            if (!c.send(std::string(1, byte))) {
                cut = true;
                break;
            }
        }
        EXPECT_TRUE(cut) << "the server took the whole trickle";
        const std::string answer = c.readToClose();
        if (k.status != 0) {
            EXPECT_EQ(statusOf(answer), k.status) << answer.substr(0, 200);
        }
    }
    EXPECT_EQ(s.client().Get("/api/health")->status, 200);
}

TEST(ScoresHardening, OneClientHoldsAtMostItsShareOfConnections) {
    scores::ServerDef def = small();
    def.connectionsPerClient = 3;
    def.httpThreads = 8;
    def.readTimeoutSeconds = 30;
    def.requestSeconds = 60;
    Served s(def, scores_test::fakeVerify);
    // Three connections from 127.0.0.2, each answered once (so it is being served) and then
    // holding on with half a request; its fourth is turned away.
    std::vector<std::unique_ptr<RawConnection>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawConnection>(s.port(), "127.0.0.2"));
        ASSERT_TRUE(held.back()->send("GET /api/health HTTP/1.1\r\n\r\n"));
        ASSERT_EQ(statusOf(held.back()->readAnswer()), 200);
        ASSERT_TRUE(held.back()->send("GET /api/health HTTP/1.1\r\n"));
    }
    const std::string refused =
        exchange(s.port(), "GET /api/health HTTP/1.1\r\nConnection: close\r\n\r\n", "127.0.0.2");
    EXPECT_EQ(statusOf(refused), 503) << refused;
    EXPECT_NE(errorOf(refused).find("too many connections"), std::string::npos) << refused;
    // Other clients are served meanwhile, each of many requests on a fresh connection.
    for (int i = 0; i < 20; ++i) {
        const std::string ok = exchange(
            s.port(), "GET /api/health HTTP/1.1\r\nConnection: close\r\n\r\n", "127.0.0.3");
        ASSERT_EQ(statusOf(ok), 200) << ok;
    }
    held.clear();
    // Once they are gone, that client is served again.
    std::string again;
    for (int attempt = 0; attempt < 200 && statusOf(again) != 200; ++attempt) {
        again = exchange(s.port(), "GET /api/health HTTP/1.1\r\nConnection: close\r\n\r\n",
                         "127.0.0.2");
        if (statusOf(again) != 200) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(statusOf(again), 200) << again;
}

TEST(ScoresHardening, SiteServesOnlyRegularFilesInsideTheFolder) {
    TempDir root;
    std::filesystem::create_directories(root.file("site/sub"));
    writeFile(root.file("site/index.html"), "<!doctype html>page");
    writeFile(root.file("secret.txt"), "SECRET");
    std::filesystem::create_symlink(root.file("secret.txt"), root.file("site/out.txt"));
    std::filesystem::create_symlink(root.path(), root.file("site/up"));
    std::filesystem::create_symlink(root.file("site/index.html"), root.file("site/in.html"));
    scores::ServerDef def = small();
    def.siteDir = root.file("site");
    Served s(def, scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::vector<std::pair<std::string, int>> cases = {
        {"/index.html", 200},
        {"/in.html", 200},  // a link that stays inside
        {"/out.txt", 404},
        {"/up/secret.txt", 404},
        {"/sub", 404},  // a folder without index.html
        {"/index.html%00.txt", 400},
        {"/index.html%0a", 0},  // 0: refused, 400 or 404
        {"/index.html%7f", 0},
    };
    for (const auto& [path, status] : cases) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        if (status == 0) {
            EXPECT_TRUE(r->status == 400 || r->status == 404) << path << " " << r->status;
        } else {
            EXPECT_EQ(r->status, status) << path;
        }
        EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << path;
        if (status != 200) {
            EXPECT_EQ(r->body.find("page"), std::string::npos) << path;
        }
    }
}

}  // namespace
