// What an operator runs the score server with, on server processes (the fake verifier): GET
// /metrics counts what was asked and answered in Prometheus' text format, with labels from fixed
// lists whatever clients send; database errors and reconnects on a PostgreSQL whose connections
// are cut; `backup` copies a SQLite database while a server writes to it, one whole snapshot,
// and refuses what it cannot copy without touching an older backup; the manual page and --help
// agree; the site's files carry validators, go compressed in each form and are answered 304
// when the browser has them.
#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "server/metrics.h"
#include "server/site_cache.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

using scores_test::fakeSubmission;

std::vector<std::string> serverArgs(const std::string& db) {
    return {"--db", db, "--rate", "0", "--workers", "2"};
}

std::map<std::string, double> scrape(httplib::Client& c);

// Scrapes until `key` has reached `value` (a request is counted once its answer has gone, so the
// last one may come in after the scrape that follows it), for at most 30 s; the last scrape.
std::map<std::string, double> scrapeOnce(httplib::Client& c, const std::string& key, double value) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::map<std::string, double> m = scrape(c);
    while ((m.count(key) == 0 || m.at(key) < value) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        m = scrape(c);
    }
    return m;
}

// One scrape: "name{labels}" -> value; fails the test on a line outside the text format, a
// sample before its TYPE or a metric typed twice.
std::map<std::string, double> scrape(httplib::Client& c) {
    std::map<std::string, double> values;
    auto r = c.Get("/metrics");
    EXPECT_TRUE(r);
    if (!r) return values;
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; version=0.0.4; charset=utf-8");
    const std::regex help(R"(# HELP [a-z_]+ [^\n]+)");
    const std::regex type(R"(# TYPE ([a-z_]+) (counter|gauge|histogram))");
    const std::regex sampleLine(R"(([a-z_]+)(\{[a-z_]+="[^"\\]*"(,[a-z_]+="[^"\\]*")*\})? (\S+))");
    std::set<std::string> typed;
    std::istringstream in(r->body);
    for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (std::regex_match(line, help)) continue;
        if (std::regex_match(line, m, type)) {
            EXPECT_TRUE(typed.insert(m[1]).second) << "typed twice: " << line;
            continue;
        }
        if (!std::regex_match(line, m, sampleLine)) {
            ADD_FAILURE() << "not a sample: " << line;
            continue;
        }
        const std::string name = m[1];
        const std::string base = std::regex_replace(name, std::regex("_(bucket|sum|count)$"), "");
        EXPECT_TRUE(typed.count(name) || typed.count(base)) << "no TYPE before " << line;
        values[name + m[2].str()] = m[4] == "+Inf" ? HUGE_VAL : std::stod(m[4]);
    }
    return values;
}

double at(const std::map<std::string, double>& values, const std::string& key) {
    const auto it = values.find(key);
    EXPECT_NE(it, values.end()) << "no " << key;
    return it == values.end() ? -1 : it->second;
}

TEST(ScoresService, MetricsCountRequestsGamesAndVerificationsWithBoundedLabels) {
    TempDir dir;
    scores_test::ServerProcess server(
        TILT_SCORES_FAKE, serverArgs("sqlite:" + dir.file("s.sqlite")), dir.file("log"));
    httplib::Client c("127.0.0.1", server.port());
    struct Sent {
        std::string body;
        int status;
    };
    const std::vector<Sent> sent = {
        {fakeSubmission(0, 5, "a"), 201},
        {fakeSubmission(1, 9, "b"), 201},
        {fakeSubmission(0, 5, "a"), 409},
        {"not json", 400},
        {json{{"name", "x"}, {"mode", 0}, {"replay", "a forgery"}}.dump(), 422},
        {json{{"name", "x"}, {"mode", 0}, {"replay", std::string(300 * 1024, 'x')}}.dump(), 413},
    };
    for (const Sent& s : sent) {
        auto r = c.Post("/api/scores", s.body, "application/json");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, s.status) << r->body;
    }
    EXPECT_EQ(c.Get("/api/top?mode=0")->status, 200);
    EXPECT_EQ(c.Get("/api/replays/999")->status, 404);
    // Paths a client makes up are counted under fixed routes, never as labels of their own.
    for (int i = 0; i < 40; ++i) {
        c.Get("/made-up/" + std::to_string(i) + "\"{}");
        c.Get("/api/made-up-" + std::to_string(i));
    }

    const std::string req = "tiltorbit_scores_requests_total";
    const std::string scraped = req + R"({route="/metrics",status="200"})";
    const std::map<std::string, double> m =
        scrapeOnce(c, req + R"({route="/api/other",status="404"})", 40);
    EXPECT_EQ(at(m, req + R"({route="/api/scores",status="201"})"), 2);
    for (const char* status : {"409", "400", "422", "413"}) {
        EXPECT_EQ(at(m, req + R"({route="/api/scores",status=")" + status + "\"}"), 1) << status;
    }
    EXPECT_EQ(at(m, req + R"({route="/api/top",status="200"})"), 1);
    EXPECT_EQ(at(m, req + R"({route="/api/replays",status="404"})"), 1);
    EXPECT_EQ(at(m, req + R"({route="/api/other",status="404"})"), 40);
    EXPECT_EQ(at(m, req + R"({route="site",status="404"})"), 40);
    int requestLines = 0;
    // The scrapes' own line comes once a scrape has been counted: left out here.
    for (const auto& [key, value] : m) {
        requestLines += key.rfind(req, 0) == 0 && key != scraped ? 1 : 0;
    }
    EXPECT_EQ(requestLines, 9) << "one line per route and status";

    EXPECT_EQ(at(m, "tiltorbit_scores_games_stored_total"), 2);
    const std::string refused = "tiltorbit_scores_games_refused_total";
    const std::map<std::string, double> reasons = {
        {"duplicate", 1}, {"malformed", 1},    {"replay_refused", 1}, {"too_large", 1},
        {"timeout", 0},   {"rate_limited", 0}, {"busy", 0},           {"database", 0}};
    for (const auto& [reason, count] : reasons) {
        EXPECT_EQ(at(m, refused + "{reason=\"" + reason + "\"}"), count) << reason;
    }
    // Three replays were played (the duplicate, the malformed body and the oversize one never
    // reach a worker); the buckets grow to the count.
    const std::string v = "tiltorbit_scores_verification_seconds";
    EXPECT_EQ(at(m, v + "_count"), 3);
    EXPECT_EQ(at(m, v + R"(_bucket{le="+Inf"})"), 3);
    EXPECT_GE(at(m, v + "_sum"), 0);
    double previous = 0;
    for (const double le : scores::Histogram::verificationBounds()) {
        char key[96];
        std::snprintf(key, sizeof key, "%s_bucket{le=\"%.15g\"}", v.c_str(), le);
        const double n = at(m, key);
        EXPECT_GE(n, previous) << key;
        previous = n;
    }
    EXPECT_EQ(at(m, "tiltorbit_scores_queue_depth"), 0);
    EXPECT_EQ(at(m, "tiltorbit_scores_verifying"), 0);
    EXPECT_EQ(at(m, "tiltorbit_scores_workers"), 2);
    EXPECT_EQ(at(m, "tiltorbit_scores_database_errors_total"), 0);
    EXPECT_EQ(at(m, "tiltorbit_scores_database_reconnects_total"), 0);
    EXPECT_GT(at(m, "process_resident_memory_bytes"), 1e6);
    // The scrapes are counted too (by the ones after them).
    const double scrapes = m.count(scraped) != 0 ? m.at(scraped) : 0;
    EXPECT_GE(at(scrapeOnce(c, scraped, scrapes + 1), scraped), scrapes + 1);
}

TEST(ScoresService, MetricsCountDatabaseErrorsAndReconnects) {
    if (scores_test::postgres() == nullptr) GTEST_SKIP() << "PostgreSQL is not installed";
    TempDir dir;
    const std::string db = scores_test::newDatabase("postgresql", dir.path());
    std::vector<std::string> args = serverArgs(db);
    args.insert(args.end(), {"--connections", "1"});
    scores_test::ServerProcess server(TILT_SCORES_FAKE, args, dir.file("log"));
    httplib::Client c("127.0.0.1", server.port());
    ASSERT_EQ(c.Post("/api/scores", fakeSubmission(0, 3, "a"), "application/json")->status, 201);
    // Every connection of the server's is cut, as a database restart does.
    {
        pqxx::connection admin(db);
        pqxx::nontransaction w(admin);
        w.exec(
            "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = "
            "current_database() AND pid <> pg_backend_pid()");
    }
    // The call on the cut connection fails; a later one reconnects.
    int failed = 0;
    bool storedAgain = false;
    for (int i = 0; i < 20 && !storedAgain; ++i) {
        auto r = c.Post("/api/scores", fakeSubmission(0, 4, "b"), "application/json");
        ASSERT_TRUE(r);
        if (r->status == 503) ++failed;
        storedAgain = r->status == 201;
    }
    ASSERT_TRUE(storedAgain);
    const std::map<std::string, double> m = scrapeOnce(c, "tiltorbit_scores_games_stored_total", 2);
    EXPECT_EQ(at(m, "tiltorbit_scores_database_errors_total"), failed);
    EXPECT_EQ(at(m, R"(tiltorbit_scores_games_refused_total{reason="database"})"), failed);
    EXPECT_GE(failed, 1);
    EXPECT_EQ(at(m, "tiltorbit_scores_database_reconnects_total"), 1);
    EXPECT_EQ(at(m, "tiltorbit_scores_games_stored_total"), 2);
}

TEST(ScoresService, TheRefusalReasonOfEveryStatus) {
    struct Case {
        int status;
        bool database;
        const char* reason;
    };
    const Case cases[] = {
        {201, false, ""},          {400, false, "malformed"},      {405, false, "malformed"},
        {411, false, "malformed"}, {408, false, "timeout"},        {409, false, "duplicate"},
        {413, false, "too_large"}, {422, false, "replay_refused"}, {429, false, "rate_limited"},
        {503, false, "busy"},      {503, true, "database"},        {500, false, "server_error"},
        {404, false, "other"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(scores::ServerMetrics::refusal(c.status, c.database), c.reason) << c.status;
    }
}

// Runs `args` of the fake server's binary; its exit code, what it printed in `out`.
int command(const std::vector<std::string>& args, std::string& out) {
    std::string line = TILT_SCORES_FAKE;
    for (const std::string& a : args) line += " '" + a + "'";
    FILE* p = ::popen((line + " 2>&1").c_str(), "r");
    out.clear();
    char buffer[512];
    while (p != nullptr && std::fgets(buffer, sizeof buffer, p) != nullptr) out += buffer;
    const int status = p != nullptr ? ::pclose(p) : -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ScoresService, BackupCopiesOneWholeSnapshotWhileAServerWrites) {
    TempDir dir;
    const std::string db = "sqlite:" + dir.file("live.sqlite");
    scores_test::ServerProcess server(TILT_SCORES_FAKE, serverArgs(db), dir.file("log"));
    std::atomic<int> stored{0};
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        httplib::Client c("127.0.0.1", server.port());
        for (int i = 0; i < 5000 && !stop; ++i) {
            auto r = c.Post("/api/scores", fakeSubmission(0, i % 300, "w" + std::to_string(i)),
                            "application/json");
            if (r && r->status == 201) ++stored;
        }
    });
    // Some games in, then the copy while more arrive (bounded: a stalled writer fails the test).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (stored < 50 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (stored < 50) {
        stop = true;
        writer.join();
        FAIL() << "the server stored too few games";
    }
    const int before = stored;
    std::string said;
    const int code = command({"backup", "--db", db, dir.file("copy.sqlite")}, said);
    const int after = stored;
    stop = true;
    writer.join();
    ASSERT_EQ(code, 0) << said;
    const std::smatch m = [&] {
        std::smatch found;
        std::regex_search(said, found, std::regex(R"(backed up (\d+) games from )"));
        return found;
    }();
    ASSERT_FALSE(m.empty()) << said;
    const int copied = std::stoi(m[1]);
    EXPECT_GE(copied, before);
    EXPECT_LE(copied, after + 2);  // the games in flight when the snapshot was taken
    EXPECT_TRUE(dir.entries() ==
                (std::vector<std::string>{"copy.sqlite", "live.sqlite", "live.sqlite-shm",
                                          "live.sqlite-wal", "log"}))
        << "no partial file is left beside the copy";

    // The copy is a database a server serves: the same games, the best first.
    scores_test::ServerProcess restored(TILT_SCORES_FAKE,
                                        serverArgs("sqlite:" + dir.file("copy.sqlite")),
                                        dir.file("restored.log"));
    httplib::Client c("127.0.0.1", restored.port());
    const json top = json::parse(c.Get("/api/top?mode=0&limit=100")->body);
    EXPECT_EQ(top["scores"].size(), std::min<std::size_t>(100, static_cast<std::size_t>(copied)));
}

TEST(ScoresService, BackupRefusesWhatItCannotCopyAndKeepsTheOldBackup) {
    TempDir dir;
    const std::string db = "sqlite:" + dir.file("live.sqlite");
    {
        scores_test::ServerProcess server(TILT_SCORES_FAKE, serverArgs(db), dir.file("log"));
        httplib::Client c("127.0.0.1", server.port());
        ASSERT_EQ(c.Post("/api/scores", fakeSubmission(0, 1, "a"), "application/json")->status,
                  201);
    }
    const std::string old = dir.file("old.sqlite");
    std::ofstream(old) << "the previous backup";
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int code;
        std::string said;
    };
    const std::vector<Case> cases = {
        {"PostgreSQL", {"backup", "--db", "postgresql://u@127.0.0.1:1/x", old}, 2, "pg_dump"},
        {"no database there",
         {"backup", "--db", "sqlite:" + dir.file("none.sqlite"), old},
         1,
         "there is no database at " + dir.file("none.sqlite")},
        {"not a scores database",
         {"backup", "--db", "sqlite:" + dir.file("log"), old},
         1,
         "cannot copy"},
        {"no destination", {"backup", "--db", db}, 2, "give the file"},
        {"two destinations", {"backup", "--db", db, old, old}, 2, "unexpected argument"},
        {"a folder that is not there",
         {"backup", "--db", db, dir.file("no/such/folder/copy.sqlite")},
         1,
         "cannot copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string said;
        EXPECT_EQ(command(c.args, said), c.code) << said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(readFile(old), "the previous backup");
    }
}

// The flags (and commands) a text names: "--name" words, and "backup" or "admin" after the
// program's name.
std::set<std::string> flagsIn(const std::string& text) {
    std::set<std::string> flags;
    const std::regex flag(R"((^|[\s\[|,])(--[a-z][a-z-]*|-h)\b)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), flag);
         it != std::sregex_iterator(); ++it) {
        flags.insert((*it)[2]);
    }
    if (std::regex_search(text, std::regex(R"(tiltorbit-scores backup)"))) flags.insert("backup");
    if (std::regex_search(text, std::regex(R"(tiltorbit-scores admin)"))) flags.insert("admin");
    return flags;
}

TEST(ScoresService, TheManualPageAndHelpNameTheSameFlags) {
    std::string help;
    {
        FILE* p = ::popen((std::string(TILT_SCORES_BINARY) + " --help").c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p) != nullptr) help += buffer;
        ASSERT_EQ(::pclose(p), 0) << help;
    }
    // The page's synopsis, options and commands, its "\-" made "-" (the examples after them
    // show other programs' flags).
    std::string page = readFile(TILT_SCORES_MAN);
    ASSERT_FALSE(page.empty()) << TILT_SCORES_MAN;
    page = page.substr(0, page.find(".SH THE SERVICE"));
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\n\.B[IR]? )"), "\n");
    const std::set<std::string> inHelp = flagsIn(help);
    const std::set<std::string> inPage = flagsIn(page);
    for (const std::string& f : inHelp) {
        EXPECT_TRUE(inPage.count(f))
            << f << " is in --help but not in " << TILT_SCORES_MAN << "; describe it there";
    }
    for (const std::string& f : inPage) {
        EXPECT_TRUE(inHelp.count(f))
            << f << " is in " << TILT_SCORES_MAN << " but not in --help (server/options.cpp)";
    }
    EXPECT_GE(inHelp.size(), 11u) << help;
}

}  // namespace

namespace {

// A site folder of each kind of file: text, the game's code, a picture, and a link out of it.
struct Site {
    Site() {
        std::filesystem::create_directories(dir.file("site/sub"));
        index = "<!doctype html><title>t</title>" + std::string(2000, 'p');
        code = std::string("\0asm", 4) + std::string(30000, 'c');
        writeFile(dir.file("site/index.html"), index);
        writeFile(dir.file("site/sub/game.wasm"), code);
        writeFile(dir.file("site/icon.png"), std::string("\x89PNG") + std::string(600, '\x01'));
        writeFile(dir.file("secret.txt"), "SECRET");
        std::filesystem::create_symlink(dir.file("secret.txt"), dir.file("site/out.txt"));
    }
    TempDir dir;
    std::string index;
    std::string code;
};

TEST(ScoresService, SiteFilesCarryValidatorsAndAreAnswered304WhenTheBrowserHasThem) {
    Site site;
    std::vector<std::string> args = serverArgs("sqlite:" + site.dir.file("s.sqlite"));
    args.insert(args.end(), {"--site", site.dir.file("site")});
    scores_test::ServerProcess server(TILT_SCORES_FAKE, args, site.dir.file("log"));
    httplib::Client c("127.0.0.1", server.port());

    // Each form of each file, its validators and its bytes (the client decodes them).
    struct Form {
        std::string path;
        std::string acceptEncoding;
        std::string encoding;  // expected Content-Encoding
        std::string etagEnd;   // how the ETag ends
        const std::string* body;
    };
    const std::string png = std::string("\x89PNG") + std::string(600, '\x01');
    const std::vector<Form> forms = {
        {"/", "gzip, deflate, br", "br", "-br\"", &site.index},
        {"/index.html", "gzip", "gzip", "-gz\"", &site.index},
        {"/sub/game.wasm", "br;q=0, gzip", "gzip", "-gz\"", &site.code},
        {"/sub/game.wasm", "identity", "", "\"", &site.code},
        {"/sub/game.wasm", "", "", "\"", &site.code},
        {"/icon.png", "gzip, br", "", "\"", &png},
    };
    std::map<std::string, std::string> etags;
    for (const Form& f : forms) {
        SCOPED_TRACE(f.path + " " + f.acceptEncoding);
        httplib::Headers headers;
        if (!f.acceptEncoding.empty()) headers.emplace("Accept-Encoding", f.acceptEncoding);
        auto r = c.Get(f.path, headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->get_header_value("Content-Encoding"), f.encoding);
        const std::string etag = r->get_header_value("ETag");
        EXPECT_TRUE(std::regex_match(etag, std::regex(R"("[0-9a-f]{24}(-br|-gz)?")"))) << etag;
        EXPECT_EQ(etag.substr(etag.size() - f.etagEnd.size()), f.etagEnd);
        EXPECT_TRUE(std::regex_match(r->get_header_value("Last-Modified"),
                                     std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} )"
                                                R"(\d\d:\d\d:\d\d GMT)")))
            << r->get_header_value("Last-Modified");
        EXPECT_EQ(r->get_header_value("Cache-Control"), "no-cache");
        EXPECT_EQ(r->body, *f.body);
        etags[f.path + " " + f.encoding] = etag;
    }
    c.set_decompress(false);
    auto raw = c.Get("/sub/game.wasm", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(raw);
    EXPECT_LT(raw->body.size(), site.code.size() / 20) << "sent compressed";
    EXPECT_EQ(raw->get_header_value("Vary"), "Accept-Encoding");
    EXPECT_EQ(c.Get("/sub/game.wasm", {{"Accept-Encoding", "br"}})->body, raw->body)
        << "the same bytes for every request";
    EXPECT_NE(readFile(site.dir.file("log"))
                  .find("GET \"/sub/game.wasm\" 200 " + std::to_string(raw->body.size()) + "B "),
              std::string::npos)
        << "the log line counts the bytes sent";

    // What a browser that has a file sends back, and what it gets.
    const std::string brTag = etags["/ br"];
    const std::string plainTag = etags["/sub/game.wasm "];
    const std::string lastModified = c.Get("/")->get_header_value("Last-Modified");
    struct Conditional {
        const char* what;
        std::string path;
        httplib::Headers headers;
        int status;
    };
    const std::vector<Conditional> conditionals = {
        {"its ETag", "/", {{"If-None-Match", brTag}, {"Accept-Encoding", "br"}}, 304},
        {"another form's ETag", "/", {{"If-None-Match", etags["/index.html gzip"]}}, 304},
        {"a weak ETag", "/sub/game.wasm", {{"If-None-Match", "W/" + plainTag}}, 304},
        {"one of a list", "/sub/game.wasm", {{"If-None-Match", "\"x\", " + plainTag}}, 304},
        {"any", "/icon.png", {{"If-None-Match", "*"}}, 304},
        {"another file's ETag", "/sub/game.wasm", {{"If-None-Match", brTag}}, 200},
        {"the time it was changed", "/", {{"If-Modified-Since", lastModified}}, 304},
        {"an older time", "/", {{"If-Modified-Since", "Sat, 01 Jan 2000 00:00:00 GMT"}}, 200},
        {"not a time", "/", {{"If-Modified-Since", "yesterday"}}, 200},
        {"an ETag that does not match beats the time",
         "/",
         {{"If-None-Match", "\"x\""}, {"If-Modified-Since", lastModified}},
         200},
    };
    for (const Conditional& q : conditionals) {
        SCOPED_TRACE(q.what);
        auto r = c.Get(q.path, q.headers);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, q.status);
        if (q.status == 304) {
            EXPECT_TRUE(r->body.empty());
            EXPECT_FALSE(r->get_header_value("ETag").empty());
        }
    }
    auto range = c.Get("/sub/game.wasm", {{"Range", "bytes=0-3"}, {"Accept-Encoding", "br"}});
    ASSERT_TRUE(range);
    EXPECT_EQ(range->status, 206);
    EXPECT_EQ(range->body, std::string("\0asm", 4));
    EXPECT_EQ(range->get_header_value("Content-Encoding"), "");
    auto head = c.Head("/sub/game.wasm");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_TRUE(head->body.empty());

    // A changed file is read and compressed again: new bytes, a new ETag, the old one stale.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // another modification time
    const std::string changed = site.index + "changed";
    writeFile(site.dir.file("site/index.html"), changed);
    c.set_decompress(true);
    auto fresh = c.Get("/", {{"If-None-Match", brTag}, {"Accept-Encoding", "br"}});
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->status, 200);
    EXPECT_EQ(fresh->body, changed);
    EXPECT_NE(fresh->get_header_value("ETag"), brTag);

    // Nothing outside the folder, nothing of a malformed path, the API beside the site.
    for (const char* path : {"/out.txt", "/../secret.txt", "/sub/%2e%2e/%2e%2e/secret.txt"}) {
        auto r = c.Get(path);
        if (!r) continue;
        EXPECT_NE(r->status, 200) << path;
        EXPECT_EQ(r->body.find("SECRET"), std::string::npos) << path;
    }
    EXPECT_EQ(c.Get("/index.html%01")->status, 400);
    EXPECT_EQ(c.Get("/nothing.html")->status, 404);
    EXPECT_EQ(c.Get("/api/health")->status, 200);
    EXPECT_EQ(c.Get("/api/nothing")->get_header_value("Content-Type"), "application/json");
}

TEST(ScoresService, TheSiteKeptInMemoryIsBounded) {
    TempDir dir;
    writeFile(dir.file("a.html"), std::string(40000, 'a'));
    scores::SiteCacheDef def;
    def.maxKeptBytes = 30000;
    try {
        scores::SiteCache tooBig(dir.path(), def);
        ADD_FAILURE() << "a folder over the bound was taken";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("to keep in memory"), std::string::npos) << e.what();
    }
    def.maxKeptBytes = 60000;  // the file and its compressed forms
    scores::SiteCache site(dir.path(), def);
    scores::SiteRequest ask;
    ask.path = "/a.html";
    EXPECT_EQ(site.answer(ask).status, 200);
    writeFile(dir.file("b.html"), std::string(40000, 'b'));
    ask.path = "/b.html";
    EXPECT_EQ(site.answer(ask).status, 404) << "a file past the bound is not kept";
    ask.path = "/a.html";
    EXPECT_EQ(site.answer(ask).status, 200);
}

}  // namespace
