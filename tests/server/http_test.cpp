// The HTTP protocol of the score server, in-process on a free port with SQLite and the fake
// verifier: what is stored and what is refused (with its status and one-line reason), the top
// list and replays, the limits (body, replay, rate, queue, slow clients), the site folder, and
// one log line per request.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "server/keepers.h"
#include "server/score_store.h"
#include "server/scores_server.h"
#include "server/verify_pool.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/served.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

using scores_test::Served;

// A rate of 0 turns the limit off, so tests can post freely. The size limits are small enough to
// exceed cheaply, and the body limit is the larger one, so a replay can be too long inside an
// acceptable body.
scores::ServerDef unlimited() {
    scores::ServerDef def;
    def.rateLimit.perMinute = 0;
    def.maxReplayBytes = 1000;
    def.maxBodyBytes = 4000;
    return def;
}

// dump() escapes the text, so quotes, line breaks and control characters in a name or replay still
// give valid JSON; it throws on text that is not UTF-8.
std::string submission(const std::string& name, int mode, const std::string& replay) {
    return json{{"name", name}, {"mode", mode}, {"replay", replay}}.dump();
}

httplib::Result post(httplib::Client& c, const std::string& body) {
    return c.Post("/api/scores", body, "application/json");
}

// Parsing with exceptions off turns a body that is not JSON into a discarded value, which is no
// object and so gives an empty string. The caller must know that `r` holds a response, as it is
// dereferenced here.
std::string errorOf(const httplib::Result& r) {
    const json body = json::parse(r->body, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : "";
}

TEST(ScoresHttp, SubmissionsAreStoredOrRefusedWithOneLineReason) {
    Served s(unlimited(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    // The outer and doubled spaces are there to be tidied: the store is expected to hold "Ann Lee"
    // at the end.
    auto ok = post(c, submission("  Ann   Lee ", 0, scores_test::fakeReplay(0, 42, "a")));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 201);
    const json answer = json::parse(ok->body);
    EXPECT_EQ(answer["score"], 42);
    EXPECT_EQ(answer["rank"], 1);
    EXPECT_TRUE(answer["id"].is_number_integer());
    EXPECT_EQ(ok->get_header_value("Content-Type"), "application/json");

    struct Case {
        std::string body;
        int status;
        std::string reason;  // part of the one-line reason
    };
    const std::string fine = scores_test::fakeReplay(0, 7, "b");
    // The sizes aim at one limit each. 21 letters are one over the name limit. `fine` is 33 bytes,
    // so 1000 more make 1033, over the replay limit of 1000 but well inside the body limit of
    // 4000. A control character is escaped to six bytes, so 3000 of them pass the body limit,
    // which answers before the replay is measured.
    const std::vector<Case> cases = {
        {"not json", 400, "not a JSON object"},
        {"[1,2]", 400, "not a JSON object"},
        {json{{"mode", 0}, {"replay", fine}}.dump(), 400, "\"name\""},
        {json{{"name", "x"}, {"mode", "0"}, {"replay", fine}}.dump(), 400, "\"mode\""},
        {json{{"name", "x"}, {"mode", 0.5}, {"replay", fine}}.dump(), 400, "\"mode\""},
        {json{{"name", "x"}, {"mode", 0}, {"replay", 5}}.dump(), 400, "\"replay\""},
        {submission("   ", 0, fine), 400, "empty"},
        {submission(std::string(21, 'n'), 0, fine), 400, "at most 20"},
        {submission("bell\x07", 0, fine), 400, "control"},
        {submission("x", -1, fine), 400, "not a mode"},
        {submission("x", 0, "edited or garbage"), 422, "not a fake replay"},
        {submission("x", 0, scores_test::fakeReplay(1, 7, "b")), 422, "mode 1, not of mode 0"},
        {submission("x", 0, fine + std::string(1000, '#')), 413, "at most 1000"},
        {submission("x", 0, std::string(3000, '\x01')), 413, "too large"},  // 18 KB escaped
    };
    for (const Case& k : cases) {
        auto r = post(c, k.body);
        ASSERT_TRUE(r) << k.body.substr(0, 60);
        EXPECT_EQ(r->status, k.status) << k.body.substr(0, 60);
        const std::string why = errorOf(r);
        EXPECT_NE(why.find(k.reason), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
    // Read from the store itself, not over HTTP: a single row shows that no refusal left anything
    // behind in mode 0.
    const auto top = s.store().top(0, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "Ann Lee");
    EXPECT_TRUE(s.store().top(1, 10).empty());
}

TEST(ScoresHttp, TopListReplaysHealthAndUnknownCalls) {
    // Atomic because the pool's workers run the verifier on their own threads while the test reads
    // the count.
    std::atomic<int> played{0};
    Served s(unlimited(), [&](const std::string& text) {
        ++played;
        return scores_test::fakeVerify(text);
    });
    httplib::Client c = s.client();
    const std::string hostile = "<script>\"x\"&'</b>";
    const std::vector<std::pair<std::string, int>> games = {{"low", 3}, {hostile, 30}, {"mid", 9}};
    std::vector<long long> ids;
    // The scores go in as 3, 30, 9, neither rising nor falling, so they must be sorted to come out
    // as 30, 9, 3. `ids` keeps the order sent: ids[1] is the best game and ids[2] the second.
    for (const auto& [name, score] : games) {
        auto r = post(c, submission(name, 1, scores_test::fakeReplay(1, score, name)));
        ASSERT_EQ(r->status, 201);
        ids.push_back(json::parse(r->body)["id"].get<long long>());
    }
    // The same game again is not counted twice; its answer names the stored one.
    auto again = post(c, submission("copycat", 1, scores_test::fakeReplay(1, 9, "mid")));
    // Score 9 with the tag "mid" rebuilds the third replay byte for byte. The different player
    // name does not make it a new game.
    EXPECT_EQ(again->status, 409);
    EXPECT_EQ(json::parse(again->body)["id"], ids[2]);
    EXPECT_EQ(json::parse(again->body)["score"], 9);
    EXPECT_EQ(played, 3);  // found before it was played again

    auto top = c.Get("/api/top?mode=1&limit=2");
    ASSERT_EQ(top->status, 200);
    const json list = json::parse(top->body);
    EXPECT_EQ(list["mode"], 1);
    ASSERT_EQ(list["scores"].size(), 2u);
    EXPECT_EQ(list["scores"][0]["name"], hostile);  // JSON-escaped on the wire, exact once parsed
    EXPECT_EQ(list["scores"][0]["rank"], 1);
    EXPECT_EQ(list["scores"][0]["score"], 30);
    EXPECT_EQ(list["scores"][0]["id"], ids[1]);
    EXPECT_EQ(list["scores"][1]["name"], "mid");
    EXPECT_TRUE(std::regex_match(list["scores"][0]["when"].get<std::string>(),
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_EQ(json::parse(c.Get("/api/top?mode=1")->body)["scores"].size(), 3u);  // default 10
    EXPECT_EQ(json::parse(c.Get("/api/top?mode=0")->body)["scores"].size(), 0u);
    // A missing mode is an error, whereas a missing limit has a default. The limits 0 and 101 test
    // both ends of the range.
    for (const char* bad : {"/api/top", "/api/top?mode=x", "/api/top?mode=1&limit=0",
                            "/api/top?mode=1&limit=101", "/api/top?mode=-1"}) {
        auto r = c.Get(bad);
        EXPECT_EQ(r->status, 400) << bad;
        EXPECT_FALSE(errorOf(r).empty()) << bad;
    }

    auto replay = c.Get("/api/replays/" + std::to_string(ids[0]));
    ASSERT_EQ(replay->status, 200);
    EXPECT_EQ(replay->body, scores_test::fakeReplay(1, 3, "low"));
    EXPECT_EQ(replay->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    // An unknown id, an id that is no number, an unknown API call and a path outside the API all
    // get a 404 with a JSON reason.
    for (const char* path :
         {"/api/replays/999999", "/api/replays/abc", "/api/nothing", "/nothing"}) {
        auto r = c.Get(path);
        EXPECT_EQ(r->status, 404) << path;
        EXPECT_FALSE(errorOf(r).empty()) << path;
    }

    auto health = c.Get("/api/health");
    ASSERT_EQ(health->status, 200);
    EXPECT_EQ(json::parse(health->body)["status"], "ok");
    EXPECT_EQ(json::parse(health->body)["database"], "sqlite");

    // Pages from another origin may call the API (no credentials are involved).
    auto preflight = c.Options("/api/scores");
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), "*");
    // A browser asks before it posts application/json to another origin, and sends the post only
    // if Content-Type is among the allowed headers.
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"),
              std::string::npos);
}

TEST(ScoresHttp, RateLimitPerAddressRefusesBeforeVerifying) {
    scores::ServerDef def = unlimited();
    // The burst lets three submissions through at once; after that one a minute is allowed, far
    // slower than the loop below posts.
    def.rateLimit.perMinute = 1;
    def.rateLimit.burst = 3;
    std::atomic<int> played{0};
    Served s(def, [&](const std::string& text) {
        ++played;
        return scores_test::fakeVerify(text);
    });
    httplib::Client c = s.client();
    std::vector<int> statuses;
    // Each replay has its own score and tag, so none is answered 409 as a duplicate and the
    // statuses show the rate limit alone.
    for (int i = 0; i < 5; ++i) {
        statuses.push_back(
            post(c, submission("r", 0, scores_test::fakeReplay(0, i, std::to_string(i))))->status);
    }
    EXPECT_EQ(statuses, (std::vector<int>{201, 201, 201, 429, 429}));
    EXPECT_EQ(played, 3);
    auto limited = post(c, submission("r", 0, scores_test::fakeReplay(0, 9, "late")));
    // At one submission a minute, the wait announced is 60 seconds.
    EXPECT_EQ(limited->get_header_value("Retry-After"), "60");
    EXPECT_NE(errorOf(limited).find("too many submissions"), std::string::npos);
    EXPECT_EQ(c.Get("/api/top?mode=0")->status, 200);  // reads are not limited
    EXPECT_EQ(s.store().top(0, 10).size(), 3u);
}

TEST(ScoresHttp, FullQueueAnswers503AndStoresNothingForIt) {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int playing = 0;
    // Holds a worker inside the verifier until the test sets `open`. The wait releases the mutex,
    // so the test can read `playing` and set `open` meanwhile; a game that starts after `open` is
    // set passes straight through.
    scores::Verifier blocking = [&](const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex);
        ++playing;
        changed.notify_all();
        changed.wait(lock, [&] { return open; });
        return scores_test::fakeVerify(text);
    };
    // One worker and one queue place, so two games fill the pool. Declared after the locals the
    // verifier captures by reference, so it is destroyed before them.
    Served s(unlimited(), blocking, 1, 1);
    std::vector<std::thread> clients;
    // Sized beforehand, so each thread writes its own element and the vector does not move under
    // them.
    std::vector<int> statuses(2);
    auto send = [&](int i) {
        // Each thread needs its own client, because the requests must be open at the same time.
        httplib::Client c = s.client();
        statuses[static_cast<std::size_t>(i)] =
            post(c, submission("q", 0, scores_test::fakeReplay(0, i, std::to_string(i))))->status;
    };
    clients.emplace_back(send, 0);
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The second game may be sent only once the worker has taken the first. Sent earlier, it
        // could find the first still in the queue and be refused itself.
        changed.wait(lock, [&] { return playing == 1; });
    }
    clients.emplace_back(send, 1);
    // The second waits in the queue; the third finds it full.
    while (s.pool().waiting() < 1) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    httplib::Client c = s.client();
    auto busy = post(c, submission("q", 0, scores_test::fakeReplay(0, 2, "2")));
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_EQ(busy->get_header_value("Retry-After"), "2");
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, so the worker cannot check the flag, miss the change and then sleep
        // through the notification.
        open = true;
    }
    changed.notify_all();
    // The joins come before `statuses` is read, since the client threads write it.
    for (auto& t : clients) t.join();
    EXPECT_EQ(statuses, (std::vector<int>{201, 201}));
    EXPECT_EQ(s.store().top(0, 10).size(), 2u);
}

TEST(ScoresHttp, SlowClientIsDroppedAfterTheReadTimeout) {
    scores::ServerDef def = unlimited();
    def.readTimeoutSeconds = 1;
    def.keepAliveSeconds = 1;
    Served s(def, scores_test::fakeVerify);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(s.port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // Promises a body of 500 bytes but sends one, so the server is left waiting for 499 more. A
    // raw socket is used because an HTTP client would send the whole body.
    const std::string part = "POST /api/scores HTTP/1.1\r\nHost: x\r\nContent-Length: 500\r\n\r\n{";
    ASSERT_EQ(send(fd, part.data(), part.size(), 0), static_cast<ssize_t>(part.size()));
    // Only a bound on how long the test may hang, not a measure: the server closes first.
    timeval bound{60, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    char buffer[512];
    ssize_t n = 0;
    // Drains whatever the server may answer before it closes. recv gives 0 for an orderly close
    // and -1 for an error, including the 60-second bound running out, so the check below tells the
    // two apart.
    while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) {
    }
    EXPECT_EQ(n, 0) << "the server did not close the connection";
    close(fd);
    EXPECT_TRUE(s.store().top(0, 10).empty());
}

TEST(ScoresHttp, SiteFolderServesFilesWithTheirTypesAndNothingOutside) {
    TempDir root;
    std::filesystem::create_directories(root.file("site/sub"));
    writeFile(root.file("site/index.html"), "<!doctype html>page");
    writeFile(root.file("site/tiltorbit.wasm"), std::string("\0asm", 4));
    writeFile(root.file("site/tiltorbit.js"), "js");
    writeFile(root.file("site/sub/a.data"), "data");
    writeFile(root.file("secret.txt"), "SECRET");
    scores::ServerDef def = unlimited();
    def.siteDir = root.file("site");
    Served s(def, scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::vector<std::tuple<std::string, std::string, std::string>> files = {
        {"/", "text/html", "<!doctype html>page"},
        {"/index.html", "text/html", "<!doctype html>page"},
        {"/tiltorbit.wasm", "application/wasm", std::string("\0asm", 4)},
        {"/tiltorbit.js", "text/javascript", "js"},
        {"/sub/a.data", "application/octet-stream", "data"},
    };
    for (const auto& [path, type, body] : files) {
        auto r = c.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 200) << path;
        EXPECT_EQ(r->get_header_value("Content-Type"), type) << path;
        EXPECT_EQ(r->body, body) << path;
    }
    for (const char* path : {"/../secret.txt", "/sub/../../secret.txt", "/%2e%2e/secret.txt",
                             "/sub/%2E%2E/%2E%2E/secret.txt", "/..%2fsecret.txt"}) {
        auto r = c.Get(path);
        if (!r) continue;  // refused at the request line
        EXPECT_NE(r->status, 200) << path;
        EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << path;
    }
    EXPECT_EQ(c.Get("/api/health")->status, 200);  // the API stays beside the site
    // The page's question, whether a score server serves it: answered before the site's file.
    writeFile(root.file("site/scores.json"), "{\"server\": false}");
    auto asked = c.Get("/scores.json");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->status, 200);
    EXPECT_EQ(json::parse(asked->body), json({{"server", true}}));

    // The game's code and data go compressed to a browser that takes it (brotli before gzip),
    // as they are otherwise, for a range, and when compressing saves nothing.
    const std::string code = std::string("\0asm", 4) + std::string(20000, 'x');
    writeFile(root.file("site/tiltorbit.wasm"), code);
    const std::vector<std::tuple<std::string, httplib::Headers, std::string>> encodings = {
        {"/tiltorbit.wasm", {{"Accept-Encoding", "gzip, deflate, br"}}, "br"},
        {"/sub/a.data", {{"Accept-Encoding", "gzip"}}, ""},  // 4 bytes: not worth it
        {"/tiltorbit.wasm", {{"Accept-Encoding", "identity"}}, ""},
        {"/tiltorbit.wasm", {{"Accept-Encoding", "gzip;q=0"}}, ""},
        {"/tiltorbit.wasm", {{"Accept-Encoding", "gzip"}, {"Range", "bytes=0-3"}}, ""},
    };
    for (const auto& [path, headers, encoding] : encodings) {
        SCOPED_TRACE(path + " " + headers.begin()->second);
        auto r = c.Get(path, headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->get_header_value("Content-Encoding"), encoding);
        if (headers.count("Range") == 0) {
            EXPECT_EQ(r->body, path == "/sub/a.data" ? std::string("data") : code);  // decoded
        }
    }
    c.set_decompress(false);
    auto raw = c.Get("/tiltorbit.wasm", {{"Accept-Encoding", "gzip"}});
    ASSERT_TRUE(raw);
    EXPECT_LT(raw->body.size(), code.size() / 10) << "sent compressed";
}

TEST(ScoresHttp, OneLogLinePerRequestThatClientTextCannotBreak) {
    Served s(unlimited(), scores_test::fakeVerify);
    {
        httplib::Client c = s.client();
        post(c, submission("l", 0, scores_test::fakeReplay(0, 1, "l")));
        post(c, submission("l", 0, "forged\nline"));
        c.Get("/api/top?mode=0");
        c.Get("/api/a%0Ab%22c");  // a line break and a quote in the path
    }
    // A line is written when its response has gone, so the server's threads may write them in
    // another order than the requests': each request is found by its own line.
    const auto lines = s.logLines();
    ASSERT_EQ(lines.size(), 4u);
    const std::regex line(
        R"(^\S+Z 127\.0\.0\.1 (GET|POST) "[^"\\]*(\\.[^"\\]*)*" \d{3} \d+B [\d.]+ms( .*)?$)");
    const struct {
        const char* request;
        std::vector<std::string> parts;
    } kRequests[] = {
        {"the stored game",
         {R"(POST "/api/scores" 201 )", R"(ms stored id=1 name="l" mode=0 score=1)"}},
        {"the refused game", {R"(POST "/api/scores" 422 )", "\"not a fake replay\""}},
        {"the list", {R"(GET "/api/top" 200 )"}},
        {"the odd path", {R"(GET "/api/a\nb\"c" 404 )"}},
    };
    std::string all;
    for (const std::string& l : lines) {
        EXPECT_TRUE(std::regex_search(l, line)) << l;
        all += l + "\n";
    }
    for (const auto& r : kRequests) {
        int found = 0;
        for (const std::string& l : lines) {
            bool hasAll = true;
            for (const std::string& part : r.parts)
                hasAll = hasAll && l.find(part) != std::string::npos;
            found += hasAll ? 1 : 0;
        }
        EXPECT_EQ(found, 1) << r.request << " in\n" << all;
    }
}

}  // namespace

namespace {

std::string byDevice(const std::string& name, const std::string& replay, const std::string& key) {
    return json{{"name", name}, {"mode", 0}, {"replay", replay}, {"device", key}}.dump();
}

TEST(ScoresHttp, ANameBelongsToTheFirstDeviceThatStoredAGameUnderIt) {
    Served s(unlimited(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::string a(32, 'a'), b(32, 'b');
    auto first = post(c, byDevice("Ann", scores_test::fakeReplay(0, 5, "1"), a));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 201) << first->body;
    // The same device again, under the same name typed otherwise (NFC, blanks).
    auto again = post(c, byDevice(" Ann ", scores_test::fakeReplay(0, 6, "2"), a));
    EXPECT_EQ(again->status, 201) << again->body;
    for (const std::string& other : {byDevice("Ann", scores_test::fakeReplay(0, 7, "3"), b),
                                     submission("Ann", 0, scores_test::fakeReplay(0, 7, "4"))}) {
        auto taken = post(c, other);
        EXPECT_EQ(taken->status, 409) << taken->body;
        EXPECT_EQ(errorOf(taken),
                  "the name \"Ann\" belongs to another device; choose another name");
        EXPECT_EQ(json::parse(taken->body)["name_taken"], true);
    }
    // The key itself is never kept: only its hash.
    EXPECT_EQ(s.keepers().owner("Ann").value_or(""), scores::sha256Hex(a));
    auto bad = post(c, byDevice("Cy", scores_test::fakeReplay(0, 7, "5"), "short"));
    EXPECT_EQ(bad->status, 400);
    EXPECT_NE(errorOf(bad).find("\"device\""), std::string::npos);
    // The blank-looking names of the issue, each refused.
    for (const char* blank : {"\xc2\xad", "\xe3\x85\xa4", "\xe2\xa0\x80", "\xe3\x80\x80",
                              "\xc2\xa0", "\xf3\xa0\x81\x81", "\xd8\x9c"}) {
        auto r = post(c, byDevice(blank, scores_test::fakeReplay(0, 7, "6"), b));
        EXPECT_EQ(r->status, 400) << testing::PrintToString(std::string(blank));
    }
}

TEST(ScoresHttp, HiddenGamesStayRefusedHeldOnesWaitAndBansHold) {
    Served s(unlimited(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::string replay = scores_test::fakeReplay(0, 9, "h");
    auto stored = post(c, submission("Ann", 0, replay));
    ASSERT_EQ(stored->status, 201);
    const json answer = json::parse(stored->body);
    EXPECT_EQ(answer["state"], "ranked");
    EXPECT_EQ(answer["ranks"], (json{{"day", 1}, {"week", 1}, {"all", 1}}));
    const long long id = answer["id"];

    // Held: sent again, it says so rather than giving a rank.
    ASSERT_TRUE(s.keepers().setState(id, "held"));
    auto held = post(c, submission("Ann", 0, replay));
    EXPECT_EQ(held->status, 409);
    EXPECT_EQ(json::parse(held->body).value("status", ""), "waiting for review") << held->body;
    EXPECT_FALSE(json::parse(held->body).contains("rank"));

    ASSERT_TRUE(s.keepers().setState(id, "hidden"));
    auto again = post(c, submission("Bob", 0, replay));
    EXPECT_EQ(again->status, 403);
    EXPECT_EQ(errorOf(again), "this game was removed from the lists; it is not taken again");
    auto top = c.Get("/api/top?mode=0");
    EXPECT_TRUE(json::parse(top->body)["scores"].empty());

    // The trace of the game: its sender as a keyed hash.
    EXPECT_EQ(s.keepers().game(id)->sender, s.keepers().sender("127.0.0.1"));

    const std::string key(32, 'k');
    s.keepers().ban("device", scores::sha256Hex(key));
    auto banned = post(c, byDevice("Dee", scores_test::fakeReplay(0, 3, "d"), key));
    EXPECT_EQ(banned->status, 403);
    s.keepers().ban("name", "Eve");
    EXPECT_EQ(post(c, submission("Eve", 0, scores_test::fakeReplay(0, 3, "e")))->status, 403);
}

TEST(ScoresHttp, TopListsByPeriodNameTheirPeriod) {
    Served s(unlimited(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    ASSERT_EQ(post(c, submission("Ann", 0, scores_test::fakeReplay(0, 9, "p")))->status, 201);
    for (const char* period : {"day", "week", "all"}) {
        auto r = c.Get(std::string("/api/top?mode=0&period=") + period);
        ASSERT_EQ(r->status, 200);
        const json top = json::parse(r->body);
        EXPECT_EQ(top["period"].get<std::string>(), period);
        EXPECT_EQ(top["scores"].size(), 1u) << period;
    }
    EXPECT_EQ(json::parse(c.Get("/api/top?mode=0")->body)["period"], "all");
    auto bad = c.Get("/api/top?mode=0&period=year");
    EXPECT_EQ(bad->status, 400);
    EXPECT_EQ(errorOf(bad), "give the period as ?period=day, week or all");
}

}  // namespace
