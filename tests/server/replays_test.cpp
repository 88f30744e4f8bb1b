// tiltorbit-scores end to end with the game's own verifier: genuine games recorded by the game
// binary (scripted games, the built-in player) are accepted with exactly the score the game
// reached; every kind of forgery is refused with a one-line reason and nothing is stored;
// replays verified on several workers at once get their own scores; two servers on one
// PostgreSQL agree.
#include <gtest/gtest.h>
#include <httplib.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "tests/server/databases.h"
#include "tests/server/raw_http.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"
#include "tests/support/scenario.h"

namespace {

using json = nlohmann::json;

struct Recorded {
    std::string what;
    std::string replay;
    int mode = 0;
    int score = 0;
};

// Runs the game binary headless with `def`, recording each lost game; the run must end on the
// results screen after a lost game of `mode`, whose replay this is, and its dump says the score
// the game reached.
Recorded record(const std::string& what, scenario::RunDef def, int mode) {
    TempDir dir;
    def.extraArgs.insert(def.extraArgs.end(), {"--record-games", dir.file("games")});
    const scenario::Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0) << what << ": " << r.stderrText;
    const auto pushes = r.pushes();
    EXPECT_FALSE(pushes.empty()) << what;
    EXPECT_EQ(pushes.empty() ? "" : pushes.back(), "GameOver") << what << ": the game was not lost";
    Recorded out;
    out.what = what;
    for (int n = 1;; ++n) {
        const std::string game = readFile(dir.file("games/game-" + std::to_string(n) + ".replay"));
        if (game.empty()) break;
        // Without the claim its replay carries: the tests add their own.
        out.replay = std::regex_replace(game, std::regex("#replay game .*\n"), "");
    }
    out.mode = mode;
    out.score = r.dump["universal"].value(mode == 0 ? "SCORE" : "SCORETWO", -1);
    return out;
}

// The frame of the `n`th lost game (1: the first) in a run like `def`: its "push GameOver".
int lossFrame(scenario::RunDef def, int n) {
    const scenario::Result r = scenario::run(def);
    for (const json& e : r.events("push")) {
        if (e.value("scene", "") == "GameOver" && --n == 0) return e.value("frame", -1);
    }
    return -1;
}

// Taps every other frame from `from` on, left and right: the built-in player cannot keep up.
std::string disruption(int from) {
    std::string script;
    for (int f = from; f < from + 200; f += 2) {
        script += std::to_string(f) + " tap " + (f % 4 == 0 ? "600" : "100") + " 667\n";
    }
    return script;
}

// The genuine games of these tests, recorded once.
const std::vector<Recorded>& genuineGames() {
    static const std::vector<Recorded> games = [] {
        std::vector<Recorded> out;
        // Leave the title, turn a few times, then let the ball fall.
        const std::vector<std::pair<std::uint32_t, std::string>> scripts = {
            {3, "30 tap 375 667\n80 tap 375 667\n95 tap 375 667\n"},
            {4, "30 tap 375 667\n120 tap 100 667\n180 tap 600 667\n240 tap 375 667\n"},
            {5, "30 tap 375 667\n"},
        };
        for (const auto& [seed, script] : scripts) {
            scenario::RunDef def;
            def.seed = seed;
            def.script = script;
            def.frames = 2400;
            out.push_back(record("scripted, seed " + std::to_string(seed), def, 0));
        }
        // The built-in player in each mode (in mode 1 it loses a mode-0 game first, to switch),
        // until taps of a script make it lose; the recording stops just after that loss.
        struct Played {
            int mode;
            std::uint32_t seed;
            int disruptAt;
            int loss;  // which lost game of the run
        };
        for (const Played& p : {Played{0, 7, 1500, 1}, Played{1, 8, 2500, 2}}) {
            scenario::RunDef def;
            def.seed = p.seed;
            def.script = disruption(p.disruptAt);
            def.frames = p.disruptAt + 1000;
            def.extraArgs = {"--autoplay-mode", std::to_string(p.mode)};
            const int loss = lossFrame(def, p.loss);
            EXPECT_GT(loss, p.disruptAt) << "seed " << p.seed;
            def.frames = loss + 1;
            out.push_back(record("built-in player, mode " + std::to_string(p.mode), def, p.mode));
        }
        return out;
    }();
    return games;
}

std::string submission(const std::string& name, int mode, const std::string& replay) {
    return json{{"name", name}, {"mode", mode}, {"replay", replay}}.dump();
}

std::vector<std::string> serverArgs(const std::string& db) {
    return {"--db", db, "--rate", "0", "--workers", "4", "--assets", TILT_ASSETS_DIR};
}

httplib::Client clientOf(const scores_test::ServerProcess& server) {
    httplib::Client c("127.0.0.1", server.port());
    c.set_read_timeout(120, 0);
    return c;
}

TEST(ScoresReplays, GenuineGamesAreStoredWithExactlyTheGamesScore) {
    TempDir dir;
    scores_test::ServerProcess server(
        TILT_SCORES_BINARY, serverArgs("sqlite:" + dir.file("s.sqlite")), dir.file("log"));
    httplib::Client c = clientOf(server);
    std::map<long long, const Recorded*> stored;
    // The built-in player's games are real ones, of some tens of points, in both modes.
    EXPECT_GT(genuineGames()[3].score, 10);
    EXPECT_EQ(genuineGames()[4].mode, 1);
    EXPECT_GT(genuineGames()[4].score, 10);
    for (const Recorded& g : genuineGames()) {
        auto r = c.Post("/api/scores", submission("genuine", g.mode, g.replay), "application/json");
        ASSERT_TRUE(r) << g.what;
        ASSERT_EQ(r->status, 201) << g.what << ": " << r->body;
        const json answer = json::parse(r->body);
        EXPECT_EQ(answer["score"], g.score) << g.what;
        // The built-in player answers each new colour in the next frame: held for review.
        const bool builtIn = g.what.find("built-in") != std::string::npos;
        EXPECT_EQ(answer["state"], builtIn ? "held" : "ranked") << g.what << ": " << r->body;
        stored[answer["id"].get<long long>()] = &g;
    }
    for (const auto& [id, g] : stored) {
        auto r = c.Get("/api/replays/" + std::to_string(id));
        ASSERT_EQ(r->status, 200);
        EXPECT_EQ(r->body, g->replay) << g->what;
    }
    std::size_t listed = 0;
    for (int mode : {0, 1}) {
        const json top = json::parse(c.Get("/api/top?mode=" + std::to_string(mode))->body);
        for (const json& row : top["scores"]) {
            const Recorded* g = stored.at(row["id"].get<long long>());
            EXPECT_EQ(row["score"], g->score);
            EXPECT_EQ(g->mode, mode);
            ++listed;
        }
    }
    EXPECT_EQ(listed, genuineGames().size() - 2);  // all but the built-in player's two
}

// One genuine game written many ways, each sent under another name: the first is stored, every
// other is the same game (409, the first one's id) and the list holds one row.
TEST(ScoresReplays, OneGameWrittenManyWaysIsOneRow) {
    TempDir dir;
    scores_test::ServerProcess server(
        TILT_SCORES_BINARY, serverArgs("sqlite:" + dir.file("s.sqlite")), dir.file("log"));
    httplib::Client c = clientOf(server);
    const Recorded& g = genuineGames()[1];
    const std::string& text = g.replay;
    const auto edit = [](const std::string& t, const std::string& pattern, const std::string& to) {
        return std::regex_replace(t, std::regex(pattern), to,
                                  std::regex_constants::format_first_only);
    };
    std::smatch seed;
    ASSERT_TRUE(std::regex_search(text, seed, std::regex("#replay seed [0-9]+\n")));
    const std::vector<std::pair<const char*, std::string>> variants = {
        {"a #replay note line", "#replay note x\n" + text},
        {"the seed line moved to the end", edit(text, "#replay seed [0-9]+\n", "") + seed.str()},
        {"the size line dropped", edit(text, "#replay size [^\n]*\n", "")},
        {"the store line dropped", edit(text, "#replay store [^\n]*\n", "")},
        {"seed written 0NNN", edit(text, "#replay seed ", "#replay seed 0")},
        {"frames written 0NNN", edit(text, "#replay frames ", "#replay frames 0")},
        {"a frame written 0NN and id=0",
         edit(text, "\n([0-9]+) tap ([^\n]*)\n", "\n0$1 tap $2 id=0\n")},
        {"a position written N.0", edit(text, " tap ([^ \\n]+) ([0-9]+)\\n", " tap $1 $2.0\n")},
        {"the first event line moved to the end",
         [&] {
             std::smatch first;
             EXPECT_TRUE(std::regex_search(text, first, std::regex("\n[0-9]+ tap [^\n]*\n")));
             return edit(text, "\n[0-9]+ tap [^\n]*\n", "\n") + first.str().substr(1);
         }()},
    };
    auto first = c.Post("/api/scores", submission("first", g.mode, text), "application/json");
    ASSERT_TRUE(first);
    ASSERT_EQ(first->status, 201) << first->body;
    const long long id = json::parse(first->body)["id"];
    int n = 0;
    for (const auto& [what, variant] : variants) {
        ASSERT_NE(variant, text) << what << ": the edit changed nothing";
        auto r = c.Post("/api/scores", submission("copy " + std::to_string(++n), g.mode, variant),
                        "application/json");
        ASSERT_TRUE(r) << what;
        EXPECT_EQ(r->status, 409) << what << ": " << r->body;
        EXPECT_EQ(json::parse(r->body).value("id", 0LL), id) << what;
    }
    const json top = json::parse(c.Get("/api/top?mode=" + std::to_string(g.mode))->body);
    EXPECT_EQ(top["scores"].size(), 1u) << top.dump();
}

// `text` without its input lines from frame `from` up to frame `to`.
std::string withoutInputs(const std::string& text, long from, long to) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] != '#') {
            const long frame = std::stol(line);
            if (frame >= from && frame < to) continue;
        }
        out += line + "\n";
    }
    return out;
}

TEST(ScoresReplays, ForgeriesAreRefusedWithOneLineAndNothingIsStored) {
    // The built-in player's mode-0 game, with the claim a lost game's replay carries.
    const Recorded& genuine = genuineGames()[3];
    const std::string text =
        genuine.replay + "#replay game 0 " + std::to_string(genuine.score) + "\n";
    const auto replaced = [&](const std::string& pattern, const std::string& with) {
        const std::string out = std::regex_replace(text, std::regex(pattern), with,
                                                   std::regex_constants::format_first_only);
        EXPECT_NE(out, text) << pattern;
        return out;
    };
    struct Forgery {
        std::string what;
        std::string body;
        int status;
    };
    const std::vector<Forgery> forgeries = {
        {"a higher score claimed",
         submission("f", 0,
                    replaced(R"(#replay game 0 \d+)",
                             "#replay game 0 " + std::to_string(genuine.score + 50))),
         422},
        {"inputs edited (taps left out)", submission("f", 0, withoutInputs(text, 600, 700)), 422},
        {"a daily game whose seed is not the day's",
         submission("f", 0, replaced(R"(#replay seed \d+\n)", "$&#replay daily 2027-01-04\n")),
         422},
        {"cut short", submission("f", 0, text.substr(0, text.size() / 2)), 422},
        {"a game of another mode", submission("f", 1, text), 422},
        {"another version of the rules",
         submission(
             "f", 0,
             std::regex_replace(text, std::regex(R"(#replay rules (\d+))"), "#replay rules 999")),
         422},
        {"over the size limit", submission("f", 0, text + std::string(300 * 1024, '#')), 413},
        {"garbage", submission("f", 0, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"), 422},
        {"empty", submission("f", 0, ""), 422},
        // Characters that hide or turn text around come back named, never as they are.
        {"a right-to-left override",
         submission("f", 0,
                    "1 t\xe2\x80\xae"
                    "ap 1 2\n"),
         422},
        {"a byte order mark",
         submission("f", 0,
                    "0 key\n\xef\xbb\xbf"
                    "1 tap 1 2\n"),
         422},
        {"a NUL byte", submission("f", 0, std::string("0 key\n1 k\0ey\n", 12)), 422},
    };
    TempDir dir;
    scores_test::ServerProcess server(
        TILT_SCORES_BINARY, serverArgs("sqlite:" + dir.file("s.sqlite")), dir.file("log"));
    httplib::Client c = clientOf(server);
    for (const Forgery& f : forgeries) {
        auto r = c.Post("/api/scores", f.body, "application/json");
        ASSERT_TRUE(r) << f.what;
        EXPECT_EQ(r->status, f.status) << f.what << ": " << r->body;
        const json body = json::parse(r->body, nullptr, false);
        ASSERT_TRUE(body.is_object() && body.contains("error")) << f.what << ": " << r->body;
        const std::string why = body["error"];
        EXPECT_FALSE(why.empty()) << f.what;
        EXPECT_EQ(why.find('\n'), std::string::npos) << f.what << ": " << why;
        const std::string raws[] = {"\xe2\x80\xae", "\xef\xbb\xbf", std::string(1, '\0'), "\x1b"};
        for (const std::string& raw : raws) {
            EXPECT_EQ(why.find(raw), std::string::npos) << f.what << ": " << why;
        }
    }
    for (int mode : {0, 1}) {
        EXPECT_TRUE(
            json::parse(c.Get("/api/top?mode=" + std::to_string(mode))->body)["scores"].empty());
    }
    // Without the claim, edited inputs are just another game: it is stored with the score those
    // inputs reach (the player's taps stop earlier, so it is lost sooner), never the score of
    // the game it was cut from.
    auto edited =
        c.Post("/api/scores", submission("f", 0, withoutInputs(genuine.replay, 600, 2000)),
               "application/json");
    ASSERT_EQ(edited->status, 201) << edited->body;
    EXPECT_LT(json::parse(edited->body)["score"].get<int>(), genuine.score);
}

// Several genuine games at once on a pool of 4 workers (each verification has its own game
// state) and two servers on one PostgreSQL: each game gets its own score, and both servers list
// the same games.
TEST(ScoresReplays, ConcurrentVerificationsOnTwoServersSharingPostgres) {
    if (scores_test::postgres() == nullptr) {
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
    }
    TempDir dir;
    const std::string db = scores_test::newDatabase("postgresql", dir.path());
    scores_test::ServerProcess a(TILT_SCORES_BINARY, serverArgs(db), dir.file("a.log"));
    scores_test::ServerProcess b(TILT_SCORES_BINARY, serverArgs(db), dir.file("b.log"));
    const auto& games = genuineGames();
    std::vector<int> statuses(games.size() * 2);
    std::vector<int> scores(games.size() * 2);
    std::vector<std::thread> clients;
    for (std::size_t i = 0; i < statuses.size(); ++i) {
        clients.emplace_back([&, i] {
            httplib::Client c = clientOf(i % 2 == 0 ? a : b);
            const Recorded& g = games[i / 2];
            auto r =
                c.Post("/api/scores", submission("both", g.mode, g.replay), "application/json");
            statuses[i] = r ? r->status : -1;
            if (r && (r->status == 201 || r->status == 409)) {
                scores[i] = json::parse(r->body)["score"].get<int>();
            }
        });
    }
    for (auto& t : clients) t.join();
    for (std::size_t i = 0; i < games.size(); ++i) {
        // Each game went to both servers at once: one stored it, the other found it.
        EXPECT_EQ(std::min(statuses[2 * i], statuses[2 * i + 1]), 201) << games[i].what;
        EXPECT_EQ(std::max(statuses[2 * i], statuses[2 * i + 1]), 409) << games[i].what;
        EXPECT_EQ(scores[2 * i], games[i].score) << games[i].what;
        EXPECT_EQ(scores[2 * i + 1], games[i].score) << games[i].what;
    }
    httplib::Client ca = clientOf(a);
    httplib::Client cb = clientOf(b);
    for (int mode : {0, 1}) {
        const std::string path = "/api/top?mode=" + std::to_string(mode) + "&limit=100";
        EXPECT_EQ(ca.Get(path)->body, cb.Get(path)->body);
    }
}

// Every lost game of a run of the game binary like `def`, with its mode and score.
std::vector<Recorded> gamesOf(const std::string& what, scenario::RunDef def) {
    TempDir dir;
    def.extraArgs.insert(def.extraArgs.end(), {"--record-games", dir.file("games")});
    const scenario::Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0) << what << ": " << r.stderrText;
    std::vector<Recorded> out;
    for (int n = 1;; ++n) {
        const std::string game = readFile(dir.file("games/game-" + std::to_string(n) + ".replay"));
        if (game.empty()) break;
        std::smatch claim;
        EXPECT_TRUE(std::regex_search(game, claim, std::regex("#replay game (\\d) (\\d+)")));
        Recorded g;
        g.what = what + ", game " + std::to_string(n);
        g.replay = game;
        g.mode = std::stoi(claim[1]);
        g.score = std::stoi(claim[2]);
        out.push_back(std::move(g));
    }
    return out;
}

// The built-in player's games over many seeds in both modes, lost at a score that differs from
// run to run, and the ten-minute game of one seed that a late double tap ends.
const std::vector<Recorded>& builtInGames() {
    static const std::vector<Recorded> games = [] {
        std::vector<Recorded> out;
        for (std::uint32_t seed = 1; out.size() < 100; ++seed) {
            const int mode = static_cast<int>(seed % 2);
            scenario::RunDef def;
            def.seed = seed;
            def.frames = 9000;
            def.extraArgs = {"--autoplay-mode", std::to_string(mode), "--autoplay-lose-at",
                             std::to_string(5 + static_cast<int>(seed * 7 % 36))};
            // Only games with points: no host sends a game of none (its lost-on-purpose first
            // games in mode 1).
            for (Recorded& g : gamesOf("built-in player, seed " + std::to_string(seed), def)) {
                if (out.size() < 100 && g.score > 0) out.push_back(std::move(g));
            }
        }
        scenario::RunDef long_;
        long_.seed = 4242;
        long_.frames = 36030;
        long_.script = "36000 tap 375 667\n36003 tap 375 667\n";
        long_.extraArgs = {"--autoplay"};
        for (Recorded& g : gamesOf("built-in player, ten minutes", long_)) out.push_back(g);
        return out;
    }();
    return games;
}

// An answer's status and body.
struct Answer {
    int status = 0;
    std::string body;
};

// POSTs `body` to /api/scores of 127.0.0.1:`port` from the loopback address `from`.
Answer postFrom(const std::string& from, int port, const std::string& body) {
    scores_test::RawConnection c(port, from);
    c.send(
        "POST /api/scores HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body);
    const std::string answer = c.readAnswer();
    const std::size_t end = answer.find("\r\n\r\n");
    return {scores_test::statusOf(answer), end == std::string::npos ? "" : answer.substr(end + 4)};
}

class ReviewTest : public ::testing::TestWithParam<std::string> {};

// The built-in player's games, each sent from an address of its own: none is listed, each is
// held for review. The same player waiting a person's
// reaction time, varied, is ranked: what a patient machine can still do (docs/scores.md).
TEST_P(ReviewTest, TheBuiltInPlayersGamesFromAHundredAddressesAreNeverListed) {
    if (GetParam() == "postgresql" && scores_test::postgres() == nullptr) {
        GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
    }
    TempDir dir;
    const std::string db = scores_test::newDatabase(GetParam(), dir.path());
    scores_test::ServerProcess server(TILT_SCORES_BINARY,
                                      {"--db", db, "--workers", "4", "--assets", TILT_ASSETS_DIR},
                                      dir.file("log"));
    const std::vector<Recorded>& games = builtInGames();
    ASSERT_GE(games.size(), 101u);
    EXPECT_EQ(games.back().score, 521) << "the ten-minute game";
    std::vector<std::thread> senders;
    std::vector<Answer> answers(games.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
        senders.emplace_back([&, i] {
            const std::string from =
                "127.0." + std::to_string(1 + i / 200) + "." + std::to_string(2 + i % 200);
            answers[i] = postFrom(from, server.port(),
                                  submission("machine", games[i].mode, games[i].replay));
        });
        if (senders.size() == 8) {
            for (auto& t : senders) t.join();
            senders.clear();
        }
    }
    for (auto& t : senders) t.join();
    for (std::size_t i = 0; i < games.size(); ++i) {
        const Answer& a = answers[i];
        ASSERT_EQ(a.status, 201) << games[i].what << ": " << a.body;
        const json j = json::parse(a.body);
        EXPECT_EQ(j["score"], games[i].score) << games[i].what;
        EXPECT_EQ(j["state"], "held") << games[i].what << ": " << a.body;
        EXPECT_EQ(j["status"], "waiting for review") << games[i].what;
    }
    httplib::Client c = clientOf(server);
    for (int mode : {0, 1}) {
        const json top =
            json::parse(c.Get("/api/top?mode=" + std::to_string(mode) + "&limit=100")->body);
        EXPECT_TRUE(top["scores"].empty()) << top.dump();
    }

    // A person's reaction time, 200 to 300 ms: ranked, in both modes.
    for (int mode : {0, 1}) {
        scenario::RunDef def;
        def.seed = 77;
        def.frames = 6000;
        def.extraArgs = {"--autoplay-mode",     std::to_string(mode),
                         "--autoplay-lose-at",  "15",
                         "--autoplay-reaction", "250"};
        int ranked = 0;
        for (const Recorded& g : gamesOf("patient machine", def)) {
            if (g.mode != mode || g.score < 8) continue;
            auto r =
                c.Post("/api/scores", submission("patient", g.mode, g.replay), "application/json");
            ASSERT_TRUE(r);
            ASSERT_EQ(r->status, 201) << g.what << ": " << r->body;
            ranked += json::parse(r->body)["state"] == "ranked";
        }
        EXPECT_GE(ranked, 1) << "mode " << mode;
    }
}

INSTANTIATE_TEST_SUITE_P(Databases, ReviewTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
