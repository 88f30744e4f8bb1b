// The desktop host with a real tiltorbit-scores on loopback (SQLite in a scratch folder): a run
// with --scores sends its lost game, stored with exactly the game's score under --name; a window
// (under Xvfb) remembers the server and the name for the next run and forgets the server with
// --scores off; games that cannot go wait in their file and go with the next client; the
// leaderboard card shows the global list once it has arrived; a row chosen on the card is fetched
// and watched in the window, then the player is back to playing.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "app/startup.h"
#include "engine/services/store.h"
#include "platform/scores_client/device_key.h"
#include "platform/scores_client/score_client.h"
#include "platform/sdl/desktop_host.h"
#include "tests/platform/xvfb.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"
#include "tests/support/scenario.h"

namespace {

using json = nlohmann::json;

// One tap leaves the title; left alone the game is lost with one point (every seed here).
constexpr const char* kLoseScript = "0 tap 375 667\n";

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Server {
    // On a free port, or on `port` when it is not 0 (a later --listen wins).
    explicit Server(const TempDir& dir, int port = 0, const std::string& tickets = "optional")
        : process(
              TILT_SCORES_BINARY,
              {"--db", "sqlite:" + dir.file("scores.sqlite"), "--assets", TILT_ASSETS_DIR, "--rate",
               "0", "--tickets", tickets, "--listen", "127.0.0.1:" + std::to_string(port)},
              dir.file("server.log")),
          url("http://127.0.0.1:" + std::to_string(process.port())) {}

    // The stored games of `mode`, best first.
    json top(int mode = 0) const {
        httplib::Client http(url);
        const auto r = http.Get(("/api/top?mode=" + std::to_string(mode) + "&limit=100").c_str());
        return r && r->status == 200 ? json::parse(r->body)["scores"] : json();
    }

    scores_test::ServerProcess process;
    std::string url;
};

// A loopback port where no server answers, for as long as this lives: bound and never listened
// on, so a connection is refused at once and no other program (a second test run on this
// machine) can take the port in the meantime, as it could a closed server's.
class RefusingPort {
public:
    RefusingPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof at;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&at), size) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
            ADD_FAILURE() << "cannot bind a loopback port";
            return;
        }
        port_ = ntohs(at.sin_port);
    }
    ~RefusingPort() {
        if (fd_ >= 0) ::close(fd_);
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// The score the game reaches headless with `seed` and the losing script.
int scoreOf(std::uint32_t seed) {
    scenario::RunDef def;
    def.seed = seed;
    def.script = kLoseScript;
    def.frames = 240;
    const scenario::Result r = scenario::run(def);
    EXPECT_EQ(r.pushes().back(), "GameOver");
    return r.dump["universal"].value("SCORE", -1);
}

TEST(ScoresHosts, AHeadlessRunWithScoresSendsItsLostGameUnderItsName) {
    TempDir dir;
    Server server(dir);
    struct Case {
        const char* what;
        std::uint32_t seed;
        std::vector<std::string> flags;  // after --scores URL
        bool stored;
        const char* said;  // on standard error
    };
    const Case cases[] = {
        {"with a name", 3, {"--name", "<b>Desk</b>"}, true, "your 1 is stored at"},
        {"without a name", 4, {}, false, "no name to send your games under"},
    };
    std::size_t rows = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scenario::RunDef def;
        def.seed = c.seed;
        def.script = kLoseScript;
        def.frames = 240;
        def.extraArgs = {"--scores", server.url};
        def.extraArgs.insert(def.extraArgs.end(), c.flags.begin(), c.flags.end());
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_NE(r.stderrText.find(c.said), std::string::npos) << r.stderrText;
        const json top = server.top();
        rows += c.stored ? 1 : 0;
        ASSERT_EQ(top.size(), rows) << top.dump();
        if (c.stored) {
            EXPECT_EQ(top[0]["name"], "<b>Desk</b>");
            EXPECT_EQ(top[0]["score"], scoreOf(c.seed));
        }
    }
    // A headless run keeps nothing: no settings file beside its store.
    EXPECT_FALSE(std::ifstream(dir.file("scores.json")).good());
}

// Runs the game in a window under Xvfb with the losing script and `flags`; the store in `dir`.
int runWindowed(const TempDir& dir, std::uint32_t seed, const std::string& flags,
                const std::string& script = kLoseScript, int frames = 240) {
    { std::ofstream(dir.file("script.txt")) << script; }
    std::ostringstream cmd;
    cmd << xvfb::prefix() << "'" << TILT_BINARY << "' --assets '" << TILT_ASSETS_DIR << "' --seed "
        << seed << " --size 750x1334 --store '" << dir.file("store.json") << "' --frames " << frames
        << " --script '" << dir.file("script.txt") << "' " << flags << " 2>>'"
        << dir.file("window.log") << "'";
    const int status = std::system(cmd.str().c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

TEST(ScoresHosts, AWindowRemembersItsServerAndNameAndForgetsTheServerWhenTold) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    TempDir dir;
    Server server(dir);
    ASSERT_EQ(runWindowed(dir, 5, "--scores " + server.url + " --name 'Win Dow'"), 0)
        << readText(dir.file("window.log"));
    const json kept = json::parse(readText(dir.file("scores.json")));
    EXPECT_EQ(kept, (json{{"server", server.url}, {"name", "Win Dow"}}));
    json top = server.top();
    ASSERT_EQ(top.size(), 1u) << readText(dir.file("window.log"));
    EXPECT_EQ(top[0]["name"], "Win Dow");
    EXPECT_EQ(top[0]["score"], scoreOf(5));

    // The next run names nothing and sends to the remembered server under the remembered name.
    ASSERT_EQ(runWindowed(dir, 6, ""), 0) << readText(dir.file("window.log"));
    top = server.top();
    ASSERT_EQ(top.size(), 2u) << readText(dir.file("window.log"));
    EXPECT_EQ(top[1]["name"], "Win Dow");

    // --scores off forgets the server (the name stays): that run and the next send nothing.
    ASSERT_EQ(runWindowed(dir, 7, "--scores off"), 0);
    ASSERT_EQ(runWindowed(dir, 8, ""), 0);
    EXPECT_EQ(json::parse(readText(dir.file("scores.json"))),
              (json{{"server", ""}, {"name", "Win Dow"}}));
    EXPECT_EQ(server.top().size(), 2u);
}

// A window plays in real time: its game, begun 5 s after the window opened (the ticket the
// client asked for as it started is at hand by then), plays from the ticket's seed, names it,
// and is ranked by a server that ranks only games under its tickets.
TEST(ScoresHosts, AWindowsGamePlaysUnderATicketAndIsRanked) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    TempDir dir;
    Server server(dir, 0, "required");
    ASSERT_EQ(runWindowed(dir, 5, "--scores " + server.url + " --name Ticketed",
                          "300 tap 375 667\n", 540),
              0)
        << readText(dir.file("window.log"));
    const json top = server.top();
    ASSERT_EQ(top.size(), 1u) << readText(dir.file("window.log"))
                              << readText(dir.file("server.log"));
    EXPECT_EQ(top[0]["name"], "Ticketed");
    httplib::Client http(server.url);
    const auto r =
        http.Get(("/api/replays/" + std::to_string(top[0]["id"].get<long long>())).c_str());
    ASSERT_TRUE(r && r->status == 200);
    EXPECT_TRUE(std::regex_search(r->body, std::regex("#replay ticket [0-9a-f]{32}\n"))) << r->body;
    EXPECT_NE(readText(dir.file("window.log")).find("rank 1"), std::string::npos)
        << readText(dir.file("window.log"));
}

// A window's daily run asks for daily tickets: its game plays the server's day whatever the
// device's clock says (here a day long past), is the device's ranked attempt on the day's list,
// and the next run's game of that day is practice, kept off the list.
TEST(ScoresHosts, AWindowsDailyGamePlaysTheServersDayUnderADailyTicket) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    TempDir dir;
    Server server(dir, 0, "required");
    const std::string flags = "--daily-date 2020-02-29 --scores " + server.url + " --name Daily";
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(runWindowed(dir, 5 + run, flags, "300 tap 375 667\n", 540), 0)
            << readText(dir.file("window.log"));
    }
    httplib::Client http(server.url);
    const auto r = http.Get("/api/daily?mode=0");
    ASSERT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
    const json day = json::parse(r->body);
    const std::string date = day["date"];
    ASSERT_EQ(day["entries"].size(), 1u)
        << r->body << readText(dir.file("window.log")) << readText(dir.file("server.log"));
    EXPECT_EQ(day["entries"][0]["name"], "Daily");
    const std::string log = readText(dir.file("window.log"));
    EXPECT_NE(log.find("tiltorbit: daily " + date + ": ranked attempt\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("tiltorbit: daily " + date + ": practice\n"), std::string::npos) << log;
    EXPECT_NE(log.find("; daily " + date + ": rank 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("; daily " + date + ": practice\n"), std::string::npos) << log;
    const auto stored =
        http.Get(("/api/replays/" + std::to_string(day["entries"][0]["id"].get<long long>())));
    ASSERT_TRUE(stored && stored->status == 200);
    EXPECT_TRUE(std::regex_search(
        stored->body, std::regex("#replay seed " + std::to_string(day["seed"].get<long long>()) +
                                 "\n#replay daily " + date + "\n")))
        << stored->body;
    EXPECT_TRUE(std::regex_search(stored->body, std::regex("#replay ticket [0-9a-f]{32}\n")));
    const json attempts = json::parse(readText(dir.file("daily.json")));
    EXPECT_EQ(attempts, (json{{date, {{"0", day["entries"][0]["score"]}}}}));

    // The client's daily list for a card: the day's entries, then, once this device's game went
    // (again: the server answers it is stored, with its attempt), its place.
    platform::ScoreClientDef def;
    def.server = server.url;
    def.name = "Daily";
    def.tickets = false;
    std::string why;
    def.device = platform::deviceKey(dir.path(), why);
    ASSERT_EQ(why, "");
    def.say = [](const std::string&) {};
    platform::ScoreClient client(def);
    client.wantDaily(0, date);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    std::optional<platform::DailyTop> listed = client.daily();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->date, date);
    EXPECT_EQ(listed->seed, day["seed"].get<std::uint32_t>());
    ASSERT_EQ(listed->entries.size(), 1u);
    EXPECT_EQ(listed->entries[0].name, "Daily");
    EXPECT_EQ(listed->attempt, "");
    client.submit(stored->body);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    listed = client.daily();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->attempt, "ranked");
    EXPECT_EQ(listed->place, 1);

    // The window's card in a daily run: the day's list and the player's place.
    platform::DesktopHostDef hostDef;
    hostDef.setClipboard = [](const std::string&) { return true; };
    hostDef.dailyTop = [&client] { return client.daily(); };
    platform::DesktopHost host(hostDef);
    host.receive(R"({"calling_method_name":"ShowLeaderboard"})", engine::Store());
    const std::string score = std::to_string(day["entries"][0]["score"].get<long long>());
    EXPECT_EQ(host.lines(),
              (std::vector<std::string>{"Daily " + date, "One way: the best ten of the day",
                                        "1. Daily  " + score, "Your place: 1"}));
}

// The replay of a lost game, recorded headless.
std::string lostReplay(const TempDir& dir, std::uint32_t seed) {
    scenario::RunDef def;
    def.seed = seed;
    def.script = kLoseScript;
    def.frames = 240;
    def.extraArgs = {"--record-games", dir.file("games")};
    EXPECT_EQ(scenario::run(def).exitCode, 0);
    // It ends, as every lost game's replay does, with what the game reached.
    const std::string replay = readText(dir.file("games/game-1.replay"));
    EXPECT_NE(replay.find("#replay game 0 " + std::to_string(scoreOf(seed)) + "\n"),
              std::string::npos)
        << replay;
    return replay;
}

TEST(ScoresHosts, GamesThatCannotGoWaitInTheirFileAndGoWithTheNextClient) {
    TempDir dir;
    const std::string waiting = dir.file("scores-waiting.json");
    const std::string replay = lostReplay(dir, 9);
    // A server's address with the server stopped.
    int port = 0;
    {
        Server gone(dir);
        port = gone.process.port();
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port);
    {
        platform::ScoreClientDef def;
        def.server = url;
        def.name = "Late";
        def.waitingFile = waiting;
        def.say = [](const std::string&) {};
        platform::ScoreClient client(def);
        client.submit(replay);
        client.submit("not a replay");        // no lost game in it: not sent
        client.submit("#replay game 0 0\n");  // no points: not sent
        EXPECT_TRUE(client.waitIdle(std::chrono::seconds(60)));
        EXPECT_EQ(client.waiting(), 1u);
        EXPECT_FALSE(client.top().has_value());  // no list: the card keeps the local scores
    }
    ASSERT_TRUE(std::ifstream(waiting).good()) << "the waiting game is kept";

    Server server(dir, port);
    ASSERT_EQ(server.url, url);
    std::vector<std::string> said;
    platform::ScoreClientDef def;
    def.server = server.url;
    def.name = "Late";
    def.waitingFile = waiting;
    def.say = [&said](const std::string& line) { said.push_back(line); };
    {
        platform::ScoreClient client(def);
        ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
        EXPECT_EQ(client.waiting(), 0u);
        const json top = server.top();
        ASSERT_EQ(top.size(), 1u) << (said.empty() ? "" : said.back());
        EXPECT_EQ(top[0]["name"], "Late");

        // The card: the mode's global list once it has arrived, beside the player's own best.
        client.wantTop(0);
        ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
        platform::DesktopHostDef hostDef;
        hostDef.setClipboard = [](const std::string&) { return true; };
        hostDef.globalTop = [&client] { return client.top(); };
        platform::DesktopHost host(hostDef);
        engine::Store saved;
        saved.setInt("HIGHSCORE", 7);
        host.receive(R"({"calling_method_name":"ShowLeaderboard"})", saved);
        EXPECT_EQ(
            host.lines(),
            (std::vector<std::string>{
                "Best scores", "One way: the best ten",
                "1. Late  " + std::to_string(top[0]["score"].get<int>()),
                "Today: Late  " + std::to_string(top[0]["score"].get<int>()),
                "This week: Late  " + std::to_string(top[0]["score"].get<int>()), "Your best: 7"}));
    }
    EXPECT_FALSE(std::ifstream(waiting).good()) << "nothing waits any more";
}

// A server down when a game is lost and back a little later: the client tries again by itself,
// sooner each time than the longest wait, and the card's status says so all along.
TEST(ScoresHosts, AGameWaitingWhileTheServerIsDownGoesWhenItComesBackWithoutAnotherLoss) {
    TempDir dir;
    const std::string replay = lostReplay(dir, 9);
    int port = 0;
    {
        Server gone(dir);
        port = gone.process.port();
    }
    platform::ScoreClientDef def;
    def.server = "http://127.0.0.1:" + std::to_string(port);
    def.name = "Back";
    def.firstRetrySeconds = 1;
    // The longest wait, far beyond the bound below: the game goes by the back-off's early tries.
    def.retrySeconds = 3600;
    def.say = [](const std::string&) {};
    platform::ScoreClient client(def);
    client.submit(replay);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(20)));
    platform::ScoreStatus status = client.status();
    EXPECT_TRUE(status.named);
    EXPECT_EQ(status.waiting, 1u);
    EXPECT_TRUE(status.unreachable);
    EXPECT_EQ(status.lastRank, 0);

    Server server(dir, port);
    // No submit, no new client: the waiting game goes on its own.
    for (int i = 0; i < 600 && client.status().waiting > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    status = client.status();
    EXPECT_EQ(status.waiting, 0u) << "still waiting a minute after the server came back";
    EXPECT_FALSE(status.unreachable);
    EXPECT_EQ(status.lastRank, 1);
    EXPECT_EQ(server.top().size(), 1u);
}

// The score client's lines in a window are the game's own, never taken for SDL's: a game waiting
// from an earlier run tries to go while the window opens, and the server cannot be reached.
TEST(ScoresHosts, TheClientsLinesInAWindowAreNeverToldAsTheVideoDriversOwn) {
    if (!xvfb::available()) GTEST_SKIP() << "xvfb-run or Xvfb is not installed";
    TempDir dir;
    const std::string replay = lostReplay(dir, 9);
    const RefusingPort gone;
    const std::string url = "http://127.0.0.1:" + std::to_string(gone.port());
    std::ofstream(dir.file("scores-waiting.json"))
        << json::array({{{"server", url}, {"name", "Early"}, {"replay", replay}}}).dump();
    std::ostringstream cmd;
    // Bounded, so that a run that hangs fails here with what it said.
    cmd << "timeout 240 env " << xvfb::prefix("1280x1600", 300, 100) << "'" << TILT_BINARY
        << "' --assets '" << TILT_ASSETS_DIR << "' --store '" << dir.file("store.json")
        << "' --frames 30 --scores " << url << " --name Early 2>'" << dir.file("stderr.txt") << "'";
    const int status = std::system(cmd.str().c_str());
    const std::string said = readText(dir.file("stderr.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_NE(said.find("\ntiltorbit: scores: could not reach " + url), std::string::npos) << said;
    EXPECT_EQ(said.find("video drivers said"), std::string::npos) << said;
}

// Stores the game of `replay` under `name`; answers its id (0 when the server refused it).
long long store(const Server& server, const std::string& name, const std::string& replay) {
    httplib::Client http(server.url);
    http.set_read_timeout(60, 0);
    const json body = {{"name", name}, {"mode", 0}, {"replay", replay}};
    const auto r = http.Post("/api/scores", body.dump(), "application/json");
    return r && r->status == 201 ? json::parse(r->body).value("id", 0LL) : 0;
}

TEST(ScoresHosts, AGameFetchedToWatchIsWrittenWholeAndAFailedFetchSaysWhy) {
    TempDir dir;
    Server server(dir);
    const std::string replay = lostReplay(dir, 9);
    const long long id = store(server, "Ann", replay);
    ASSERT_GT(id, 0);
    platform::ScoreClientDef def;
    def.server = server.url;
    def.say = [](const std::string&) {};
    platform::ScoreClient client(def);
    const std::string file = dir.file("watch.replay");

    client.fetchReplay(id + 1000, file);  // no such game
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(client.takeReplay(), "");
    EXPECT_EQ(client.takeReplayFailure(), "The server has not got this game (404)");
    EXPECT_EQ(client.takeReplayFailure(), "") << "said once";
    EXPECT_FALSE(std::ifstream(file).good());

    client.fetchReplay(id, file);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(client.takeReplayFailure(), "");
    EXPECT_EQ(client.takeReplay(), file);
    EXPECT_EQ(client.takeReplay(), "") << "answered once";
    EXPECT_EQ(readText(file), replay);
    EXPECT_FALSE(std::ifstream(file + ".new").good());

    // The card's list carries the ids the rows are fetched by.
    client.wantTop(0);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    ASSERT_TRUE(client.top().has_value());
    ASSERT_EQ(client.top()->entries.size(), 1u);
    EXPECT_EQ(client.top()->entries[0].id, id);

    // A server gone: the line says it could not be reached.
    platform::ScoreClientDef goneDef = def;
    goneDef.server = "http://127.0.0.1:1";
    platform::ScoreClient gone(goneDef);
    gone.fetchReplay(id, dir.file("other.replay"));
    ASSERT_TRUE(gone.waitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(gone.takeReplayFailure().rfind("Could not reach the server (", 0), 0u);
    EXPECT_FALSE(std::ifstream(dir.file("other.replay")).good());
}

TEST(ScoresHosts, ARowsNumberKeyInTheWindowWatchesThatGameThenThePlayerPlaysOn) {
    if (!xvfb::available("xdotool")) GTEST_SKIP() << "xvfb-run, Xvfb or xdotool is not installed";
    TempDir dir;
    Server server(dir);
    const std::string replay = lostReplay(dir, 9);
    ASSERT_GT(store(server, "Ann", replay), 0);

    // Headless first: when the first game is lost and where the leaderboard button is.
    scenario::RunDef def;
    def.seed = 5;
    def.script = kLoseScript;
    def.frames = 240;
    const scenario::Result headless = scenario::run(def);
    int lost = -1;
    for (const auto& e : headless.events("push")) {
        if (e["scene"] == "GameOver") lost = e["frame"].get<int>();
    }
    ASSERT_GT(lost, 0);
    const auto buttons = scenario::nodesWithTexture(headless.dump, "scores.png");
    ASSERT_EQ(buttons.size(), 1u);
    const int bx = static_cast<int>(buttons[0]["x"].get<float>());
    const int by = static_cast<int>(buttons[0]["y"].get<float>());

    // The first card asks for the list (it shows the local scores); a later one shows it, once
    // the list has arrived. The card shows for two seconds and comes again every 150 frames, so
    // "1" is pressed on each card shown until the game watched begins: neither the fetch nor the
    // key has to be in time for one particular card. After the game watched, Escape ends the run
    // that plays again. No --name: the window's own lost game is not sent.
    const std::string log = dir.file("window.log");
    {
        std::ofstream script(dir.file("script.txt"));
        script << kLoseScript << lost + 20 << " tap " << bx << " " << by << "\n";
        for (int card = 1; card <= 40; ++card)
            script << lost + 20 + 150 * card << " tap " << bx << " " << by << "\n";
    }
    const std::string findWindow =
        "win=$(timeout 120 xdotool search --sync --onlyvisible --name '^tiltorbit$' | head -1)\n"
        "[ -n \"$win\" ] || { echo 'no window'; kill $game; exit 3; }\n";
    // Waits (up to `seconds`) until `test` holds; the script fails saying `what` when it never
    // does.
    auto waitFor = [](const std::string& test, int seconds, const std::string& what) {
        return "end=$((SECONDS + " + std::to_string(seconds) + ")); until " + test +
               "; do [ $SECONDS -lt $end ] || { echo 'never: " + what +
               "'; kill $game; exit 4; }; sleep 0.02; done\n";
    };
    const std::string cards = "$(grep -c ShowLeaderboard '" + log + "')";
    const std::string watchBegun = "grep -q 'watching the game in' '" + log + "'";
    std::ostringstream inner;
    inner << "'" << TILT_BINARY << "' --assets '" << TILT_ASSETS_DIR
          << "' --seed 5 --size 750x1334 --store '" << dir.file("store.json")
          << "' --frames 100000 --script '" << dir.file("script.txt") << "' --scores " << server.url
          << " 2>'" << log << "' & game=$!\n"
          << findWindow << "seen=1\n"
          << "until " << watchBegun << "; do\n"
          << "  [ $seen -le 40 ] || { echo 'never: the game watched'; kill $game; exit 4; }\n  "
          << waitFor("[ \"" + cards + "\" -gt $seen ]", 120, "the next card") << "  seen=" << cards
          << "\n"
          << "  xdotool key --window \"$win\" 1\n  "
          << waitFor(watchBegun + " || [ \"" + cards + "\" -gt $seen ]", 120,
                     "the game watched or the next card")
          << "done\n"
          << waitFor("grep -q 'back to the game' '" + log + "'", 300, "back to the game")
          << findWindow << "xdotool key --window \"$win\" Escape\nwait $game\n";
    { std::ofstream(dir.file("run.sh")) << inner.str(); }
    const std::string cmd = xvfb::prefix("1280x1600", 500, 100) + "bash '" + dir.file("run.sh") +
                            "' >'" + dir.file("out.txt") + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string said = readText(log);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << said << readText(dir.file("out.txt"));

    // The game watched is the one stored, kept whole in the data folder; the window played it
    // to its end, then the player was back to playing.
    EXPECT_EQ(readText(dir.file("watch.replay")), replay);
    const std::size_t watching =
        said.find("tiltorbit: watching the game in " + dir.file("watch.replay") + "\n");
    const std::size_t back = said.find("tiltorbit: back to the game\n");
    ASSERT_NE(watching, std::string::npos) << said;
    EXPECT_NE(back, std::string::npos) << said;
    EXPECT_LT(watching, back);
    EXPECT_EQ(server.top().size(), 1u) << "watching sends nothing";
}

// A lost game recorded on a phone's screen (1170 x 2532 pixels) that lasts about a minute: the
// built-in player plays it until stray taps throw it off, so that it is still being watched
// whenever a loaded machine gets to look.
std::string longPhoneReplay(const TempDir& dir) {
    std::ofstream script(dir.file("stray.txt"));
    for (int frame = 3600; frame < 3700; frame += 3) script << frame << " tap 600 667\n";
    script.close();
    scenario::RunDef def;
    def.seed = 9;
    def.frames = 6000;
    // The built-in player with a person's reaction time: a game the server ranks (its own
    // timing would be held for review, and never listed to watch).
    def.extraArgs = {"--autoplay", "--autoplay-reaction", "170",
                     "--script",   dir.file("stray.txt"), "--size",
                     "1170x2532",  "--record-games",      dir.file("phone")};
    const scenario::Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const std::string replay = readText(dir.file("phone/game-1.replay"));
    EXPECT_NE(replay.find("#replay pixels 1170 2532\n"), std::string::npos) << replay;
    return replay;
}

// The lines watch_in_window.sh printed, by their first word.
std::map<std::string, std::string> stepsOf(const std::string& out) {
    std::map<std::string, std::string> steps;
    std::istringstream in(out);
    std::string word;
    std::string rest;
    while (in >> word && std::getline(in, rest)) steps[word] = rest.empty() ? "" : rest.substr(1);
    return steps;
}

// Watching a row of the card in a window under openbox: the window's size and place are the
// same before, during and after; a click pauses the watch and Escape ends it, SIGTERM during one
// ends the program.
TEST(ScoresHosts, WatchingARowKeepsTheWindowAsItIsAndEndsOnEscapeOrQuits) {
    if (!xvfb::available("openbox xdotool xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, openbox, xdotool, xwininfo or xprop is not installed";
    TempDir dir;
    Server server(dir);
    ASSERT_GT(store(server, "Ann", longPhoneReplay(dir)), 0);
    // As in the test above: lose, then open the card twice (the second shows the list).
    scenario::RunDef def;
    def.seed = 5;
    def.script = kLoseScript;
    def.frames = 240;
    const scenario::Result headless = scenario::run(def);
    int lost = -1;
    for (const auto& e : headless.events("push")) {
        if (e["scene"] == "GameOver") lost = e["frame"].get<int>();
    }
    ASSERT_GT(lost, 0);
    const auto buttons = scenario::nodesWithTexture(headless.dump, "scores.png");
    ASSERT_EQ(buttons.size(), 1u);
    // The window's layout is as wide as the headless one's: --size keeps it so.
    std::ofstream(dir.file("script.txt"))
        << kLoseScript << lost + 20 << " tap " << buttons[0]["x"].get<float>() << " "
        << buttons[0]["y"].get<float>() << "\n"
        << lost + 150 << " tap " << buttons[0]["x"].get<float>() << " "
        << buttons[0]["y"].get<float>() << "\n";
    for (const std::string end : {"escape", "term"}) {
        SCOPED_TRACE(end);
        TempDir run;
        std::ostringstream cmd;
        cmd << xvfb::prefix("1280x1600", 400, 100) << "bash '" << TILT_SOURCE_DIR
            << "/tests/platform/watch_in_window.sh' '" << TILT_BINARY << "' '" << TILT_ASSETS_DIR
            << "' '" << run.path() << "' card " << server.url << " '" << dir.file("script.txt")
            << "' " << end << " >'" << run.file("steps.txt") << "' 2>&1";
        const int status = std::system(cmd.str().c_str());
        const std::string out = readText(run.file("steps.txt"));
        const std::string said = readText(run.file("window.log"));
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out << said;
        std::map<std::string, std::string> steps = stepsOf(out);
        EXPECT_EQ(steps["exit"], "0") << out << said;
        if (end == "escape") {
            EXPECT_NE(steps["before"], "") << out;
            EXPECT_EQ(steps["during"], steps["before"]) << out;
            EXPECT_EQ(steps["after"], steps["before"]) << out;
            EXPECT_EQ(steps["back"], "1") << out << said;
        } else {
            EXPECT_EQ(steps["back"], "0") << "SIGTERM while watching went back to the game\n"
                                          << out << said;
        }
    }
}

// --replay in a window opens the window the game would have, whatever the replay's screen; a key
// the viewer does not know changes nothing, Escape ends it.
TEST(ScoresHosts, AReplayInAWindowTakesTheGamesWindowAndEscapeEndsIt) {
    if (!xvfb::available("openbox xdotool xwininfo xprop"))
        GTEST_SKIP() << "xvfb-run, Xvfb, openbox, xdotool, xwininfo or xprop is not installed";
    TempDir dir;
    const std::string replay = dir.file("phone-game.replay");
    std::ofstream(replay) << longPhoneReplay(dir);
    std::ostringstream cmd;
    cmd << xvfb::prefix("1280x1600", 400, 100) << "bash '" << TILT_SOURCE_DIR
        << "/tests/platform/watch_in_window.sh' '" << TILT_BINARY << "' '" << TILT_ASSETS_DIR
        << "' '" << dir.path() << "' replay '" << replay << "' >'" << dir.file("steps.txt")
        << "' 2>&1";
    const int status = std::system(cmd.str().c_str());
    const std::string out = readText(dir.file("steps.txt"));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    std::map<std::string, std::string> steps = stepsOf(out);
    EXPECT_NE(steps["game"], "") << out;
    EXPECT_EQ(steps["replay"], steps["game"]) << out;
    EXPECT_EQ(steps["x"], "1") << out;
    EXPECT_EQ(steps["exit"], "0") << out << readText(dir.file("window.log"));
}

}  // namespace

namespace {

// A hostile score server: whatever game is asked for, it answers with the text of `answers`
// under that id (200), on a free loopback port, in a thread of its own.
struct HostileServer {
    explicit HostileServer(std::map<long long, std::string> answers)
        : answers_(std::move(answers)) {
        http.Get(R"(/api/replays/(\d+))",
                 [this](const httplib::Request& req, httplib::Response& res) {
                     const auto it = answers_.find(std::stoll(req.matches[1]));
                     if (it == answers_.end()) {
                         res.status = 404;
                         return;
                     }
                     res.set_content(it->second, "text/plain");
                 });
        port = http.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { http.listen_after_bind(); });
    }
    ~HostileServer() {
        http.stop();
        thread.join();
    }
    std::map<long long, std::string> answers_;
    httplib::Server http;
    int port = 0;
    std::thread thread;
};

}  // namespace

// A server that answers a game to watch with lines that would write files, long lines or binary
// bytes: the game is held to the replay rules before it is saved, nothing is written anywhere but
// the data folder's watch.replay (and that only for a game that may be played), and the player
// is told why in one line.
TEST(ScoresHosts, AHostileServersGameToWatchWritesNothingAndSaysWhyInOneLine) {
    TempDir dir;
    const std::string genuine = lostReplay(dir, 9);
    const std::string outside = dir.file("outside");
    const auto before = [&](const std::string& line) {
        const std::size_t at = genuine.find("#replay frames");
        return genuine.substr(0, at) + line + genuine.substr(at);
    };
    std::map<long long, std::string> answers = {
        {1, before("5 dump " + outside + "-dump.json\n")},
        {2, before("6 screenshot " + outside + "-shot.png\n")},
        {3, before("7 tap " + std::string(300 * 1024, '9') + " 1\n")},
        {4, std::string("\x7f"
                        "ELF\x02\x01\x01\0\0\0",
                        10) +
                genuine},
        {5, before("8 tap 375\xff\xfe 667\n")},
        {6, genuine},
    };
    HostileServer hostile(answers);
    platform::ScoreClientDef def;
    def.server = "http://127.0.0.1:" + std::to_string(hostile.port);
    def.say = [](const std::string&) {};
    def.checkReplay = [](const std::string& replay) {
        runner::ReplayLimits limits;
        limits.oneGame = true;
        return app::replayProblem(replay, limits);
    };
    platform::ScoreClient client(def);
    const std::string data = dir.file("data");
    std::filesystem::create_directory(data);
    const std::string file = data + "/watch.replay";
    const std::vector<std::pair<long long, std::string>> cases = {
        {1, "Cannot watch it: line "},
        {2, "Cannot watch it: line "},
        {3, "Cannot watch it: the server's answer is longer than a replay"},
        {4, "Cannot watch it: replay:1: "},
        {5, "Cannot watch it: replay:"},
    };
    for (const auto& [id, said] : cases) {
        SCOPED_TRACE(id);
        client.fetchReplay(id, file);
        ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
        EXPECT_EQ(client.takeReplay(), "");
        const std::string failure = client.takeReplayFailure();
        EXPECT_EQ(failure.rfind(said, 0), 0u) << failure;
        EXPECT_EQ(failure.find('\n'), std::string::npos) << failure;
        EXPECT_EQ(failure.find('\xff'), std::string::npos) << failure;
        EXPECT_FALSE(std::filesystem::exists(file));
    }
    client.fetchReplay(6, file);
    ASSERT_TRUE(client.waitIdle(std::chrono::seconds(60)));
    EXPECT_EQ(client.takeReplay(), file);
    EXPECT_EQ(readText(file), genuine);
    // Nothing but watch.replay in the data folder, and nothing beside it.
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(data)) {
        written.push_back(e.path().filename().string());
    }
    EXPECT_EQ(written, std::vector<std::string>{"watch.replay"});
    for (const char* suffix : {"-dump.json", "-shot.png"}) {
        EXPECT_FALSE(std::filesystem::exists(outside + suffix)) << suffix;
    }
}
