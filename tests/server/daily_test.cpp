// The daily challenge at the score server, the same cases on SQLite and on a real PostgreSQL,
// with the fake verifier (its replays say their day, seed and ticket): each device's first game
// of a day and mode is its ranked attempt and the only one on the day's list; daily tickets are
// the server's day and good only for that day's daily game; GET /api/daily answers its day,
// mode, seed and list, or one line why not; a database made before the daily games takes them.
#include "game/daily.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <ctime>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "server/keepers.h"
#include "server/score_store.h"
#include "server/scores_server.h"
#include "server/sql_link.h"
#include "server/tickets.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/served.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

constexpr const char* kDayOne = "2026-12-30";
constexpr const char* kDayTwo = "2026-12-31";
const std::string kDeviceA(32, 'a');
const std::string kDeviceB(32, 'b');
const std::string kDeviceC(32, 'c');

scores::ServerDef serverDef(bool requireTickets = false) {
    scores::ServerDef def;
    def.rateLimit.perMinute = 0;
    def.topMaxAge = std::chrono::milliseconds(0);  // a state set by hand shows at once
    def.requireTickets = requireTickets;
    return def;
}

std::string today() {
    return game::utcDate(static_cast<long long>(std::time(nullptr)));
}

// A fake daily game of `date` (its seed the day's unless `seed` says), under `ticket` if any;
// `machine`: every new colour answered in the next frame (held for review).
std::string dailyGame(int mode, int score, const std::string& date, const std::string& tag,
                      const std::string& ticket = "", bool machine = false,
                      std::int64_t seed = -1) {
    std::vector<long> points;
    std::vector<long> taps;
    for (int i = 0; machine && i < 20; ++i) {
        points.push_back(60 + 100L * i);
        taps.push_back(61 + 100L * i);
    }
    const auto s = seed >= 0 ? static_cast<std::uint32_t>(seed) : game::dailySeed(date);
    const std::string day = date.empty() ? "" : "daily=" + date + " ";
    return scores_test::fakeTicketed(mode, score, 0, s, ticket, points, taps, day + tag);
}

json body(const httplib::Result& r) {
    return r ? json::parse(r->body, nullptr, false) : json();
}

class DailyTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && scores_test::postgres() == nullptr) {
            GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
        }
    }
    std::string newDatabase() { return scores_test::newDatabase(GetParam(), dir_.path()); }

    // POSTs a game under `name` from `device` (empty: none sent).
    static httplib::Result send(httplib::Client& c, const std::string& name,
                                const std::string& device, int mode, const std::string& replay) {
        json b{{"name", name}, {"mode", mode}, {"replay", replay}};
        if (!device.empty()) b["device"] = device;
        return c.Post("/api/scores", b.dump(), "application/json");
    }

    static json list(httplib::Client& c, const std::string& date, int mode) {
        auto r = c.Get("/api/daily?date=" + date + "&mode=" + std::to_string(mode));
        EXPECT_TRUE(r && r->status == 200) << (r ? r->body : "no answer");
        return body(r);
    }

    // "name score" of each entry, best first.
    static std::vector<std::string> names(const json& answer) {
        std::vector<std::string> out;
        for (const json& e : answer["entries"]) {
            out.push_back(e["name"].get<std::string>() + " " +
                          std::to_string(e["score"].get<int>()));
        }
        return out;
    }

    TempDir dir_;
};

TEST_P(DailyTest, OnlyEachDevicesFirstGameOfADayAndModeIsOnTheDaysList) {
    scores_test::Served s(newDatabase(), serverDef(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    struct Sent {
        const char* what;
        std::string name, device;
        int mode, score;
        std::string date;
        bool machine;
        // What the 201 says: the attempt and the day's rank (0: null), or no "daily" at all.
        std::string attempt;
        long rank;
    };
    const std::vector<Sent> sent = {
        {"A's first", "ann", kDeviceA, 0, 5, kDayOne, false, "ranked", 1},
        {"A's second, better", "ann", kDeviceA, 0, 50, kDayOne, false, "practice", 0},
        {"B's first, better than A's", "bob", kDeviceB, 0, 7, kDayOne, false, "ranked", 1},
        {"B's second", "bob", kDeviceB, 0, 70, kDayOne, false, "practice", 0},
        {"B's third, under another name", "bo", kDeviceB, 0, 80, kDayOne, false, "practice", 0},
        {"A in the other mode", "ann", kDeviceA, 1, 3, kDayOne, false, "ranked", 1},
        {"A's second there", "ann", kDeviceA, 1, 30, kDayOne, false, "practice", 0},
        {"A the next day", "ann", kDeviceA, 0, 9, kDayTwo, false, "ranked", 1},
        {"B the next day", "bob", kDeviceB, 0, 1, kDayTwo, false, "ranked", 2},
        {"B the next day again", "bob", kDeviceB, 0, 90, kDayTwo, false, "practice", 0},
        {"a game with no device", "nobody", "", 0, 99, kDayOne, false, "practice", 0},
        {"C's first, held for review", "cy", kDeviceC, 0, 60, kDayOne, true, "ranked", 0},
        {"C's second, a person's", "cy", kDeviceC, 0, 61, kDayOne, false, "practice", 0},
        {"A's ordinary game", "ann", kDeviceA, 0, 100, "", false, "", 0},
    };
    int n = 0;
    for (const Sent& g : sent) {
        SCOPED_TRACE(g.what);
        auto r =
            send(c, g.name, g.device, g.mode,
                 dailyGame(g.mode, g.score, g.date, "game" + std::to_string(++n), "", g.machine));
        ASSERT_TRUE(r);
        ASSERT_EQ(r->status, 201) << r->body;
        const json j = body(r);
        if (g.attempt.empty()) {
            EXPECT_FALSE(j.contains("daily")) << r->body;
            continue;
        }
        ASSERT_TRUE(j.contains("daily")) << r->body;
        EXPECT_EQ(j["daily"]["date"], g.date);
        EXPECT_EQ(j["daily"]["attempt"], g.attempt);
        if (g.rank == 0) {
            EXPECT_TRUE(j["daily"]["rank"].is_null()) << r->body;
        } else {
            EXPECT_EQ(j["daily"]["rank"], g.rank) << r->body;
        }
    }
    const json one = list(c, kDayOne, 0);
    EXPECT_EQ(one["date"], kDayOne);
    EXPECT_EQ(one["mode"], 0);
    EXPECT_EQ(one["seed"], game::dailySeed(kDayOne));
    EXPECT_EQ(names(one), (std::vector<std::string>{"bob 7", "ann 5"}));
    ASSERT_EQ(one["entries"].size(), 2u);
    EXPECT_EQ(one["entries"][0]["rank"], 1);
    EXPECT_EQ(one["entries"][1]["rank"], 2);
    EXPECT_EQ(names(list(c, kDayOne, 1)), (std::vector<std::string>{"ann 3"}));
    EXPECT_EQ(names(list(c, kDayTwo, 0)), (std::vector<std::string>{"ann 9", "bob 1"}));
    EXPECT_TRUE(list(c, kDayTwo, 1)["entries"].empty());

    // A ranked attempt hidden by the keepers leaves the list; the ones after it are still
    // practice. The held one, once approved, joins it.
    const long long bob = one["entries"][0]["id"].get<long long>();
    ASSERT_TRUE(s.keepers().setState(bob, "hidden"));
    EXPECT_EQ(names(list(c, kDayOne, 0)), (std::vector<std::string>{"ann 5"}));
    const std::vector<scores::KeptGame> held = s.keepers().games("held", 10);
    ASSERT_EQ(held.size(), 1u);
    ASSERT_TRUE(s.keepers().setState(held[0].id, "ranked"));
    EXPECT_EQ(names(list(c, kDayOne, 0)), (std::vector<std::string>{"cy 60", "ann 5"}));

    // A day that has not begun has no list yet.
    auto early = send(c, "ann", kDeviceA, 0, dailyGame(0, 5, "9999-12-31", "early"));
    ASSERT_TRUE(early);
    EXPECT_EQ(early->status, 422) << early->body;
    EXPECT_EQ(body(early)["error"],
              "the daily game of 9999-12-31 is of a day that has not begun "
              "(the server's UTC day is " +
                  today() + ")")
        << early->body;

    // Sent again, a game is the one stored: a duplicate names its attempt.
    auto again = send(c, "ann", kDeviceA, 0, dailyGame(0, 50, kDayOne, "game2"));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 409) << again->body;
    EXPECT_EQ(body(again)["daily"]["attempt"], "practice") << again->body;
}

TEST_P(DailyTest, ADailyTicketIsTheServersDayAndGoodOnlyForThatDaysDailyGame) {
    scores_test::Served s(newDatabase(), serverDef(true), scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::string before = today();
    auto r = c.Post("/api/tickets", R"({"daily": true})", "application/json");
    const std::string after = today();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    const json t = body(r);
    const std::string date = t["date"].get<std::string>();
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(t["seed"], game::dailySeed(date));
    const std::string daily = t["ticket"].get<std::string>();

    auto plainTicket = [&] {
        auto p = c.Post("/api/tickets", "", "application/json");
        EXPECT_TRUE(p && p->status == 201);
        const json j = body(p);
        EXPECT_FALSE(j.contains("date")) << p->body;
        return j;
    };
    const json plain = plainTicket();
    const json plainToo = plainTicket();
    // A daily ticket of another day, as a server would have given it then.
    const std::string old(32, 'e');
    const std::string then = date == "2020-02-29" ? "2020-02-28" : "2020-02-29";
    s.store().addTicket(scores::ticketHash(old), game::dailySeed(then), scores::nowMs(), then);
    // Another daily ticket of today, for an ordinary game.
    auto second = c.Post("/api/tickets", R"({"daily": true})", "application/json");
    ASSERT_TRUE(second && second->status == 201);
    const json dailyToo = body(second);

    struct Case {
        const char* what;
        std::string replay;
        std::string error;
    };
    const std::vector<Case> refused = {
        {"a daily game under an ordinary ticket",
         dailyGame(0, 4, date, "plain", plain["ticket"].get<std::string>(), false,
                   plain["seed"].get<std::uint32_t>()),
         "a daily game needs a daily ticket of its day (" + date +
             "); this ticket is an ordinary game's"},
        {"a daily game under another day's ticket", dailyGame(0, 4, date, "old", old),
         "the ticket is the daily ticket of " + then + ", not of " + date},
        {"an ordinary game under a daily ticket",
         dailyGame(0, 4, "", "ordinary", dailyToo["ticket"].get<std::string>(), false,
                   dailyToo["seed"].get<std::uint32_t>()),
         "a daily ticket (" + date + ") is for that day's daily game"},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.what);
        auto g = send(c, "ann", kDeviceA, 0, k.replay);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->status, 422) << g->body;
        EXPECT_EQ(body(g)["error"], k.error) << g->body;
    }
    // The day's game under its ticket is the device's ranked attempt.
    auto ok = send(c, "ann", kDeviceA, 0, dailyGame(0, 12, date, "ticketed", daily));
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->status, 201) << ok->body;
    EXPECT_EQ(body(ok)["daily"], (json{{"date", date}, {"attempt", "ranked"}, {"rank", 1}}));
    // Without a ticket where one is required it is kept unranked, as practice; under an
    // ordinary ticket an ordinary game is ranked as ever.
    auto none = send(c, "bob", kDeviceB, 0, dailyGame(0, 40, date, "none"));
    ASSERT_TRUE(none);
    ASSERT_EQ(none->status, 201) << none->body;
    EXPECT_EQ(body(none)["state"], "unranked");
    EXPECT_EQ(body(none)["daily"]["attempt"], "practice");
    auto ordinary = send(c, "bob", kDeviceB, 0,
                         dailyGame(0, 8, "", "ordinary", plainToo["ticket"].get<std::string>(),
                                   false, plainToo["seed"].get<std::uint32_t>()));
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->status, 201) << ordinary->body;
    EXPECT_EQ(names(list(c, date, 0)), (std::vector<std::string>{"ann 12"}));

    // What a ticket's body may be.
    for (const char* bad : {R"({"daily": 1})", "[true]", R"({"daily": "yes"})", "{"}) {
        SCOPED_TRACE(bad);
        auto b = c.Post("/api/tickets", bad, "application/json");
        ASSERT_TRUE(b);
        EXPECT_EQ(b->status, 400) << b->body;
        EXPECT_EQ(body(b)["error"].get<std::string>().find('\n'), std::string::npos);
    }
    auto no = c.Post("/api/tickets", R"({"daily": false})", "application/json");
    ASSERT_TRUE(no && no->status == 201);
    EXPECT_FALSE(body(no).contains("date"));
}

TEST_P(DailyTest, TheDaysListNamesItsDayModeAndSeedAndRefusesWhatIsNoDayOrMode) {
    scores_test::Served s(newDatabase(), serverDef(), scores_test::fakeVerify);
    httplib::Client c = s.client();
    const std::string before = today();
    auto r = c.Get("/api/daily?mode=1");
    const std::string after = today();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    const json j = body(r);
    const std::string date = j["date"].get<std::string>();
    EXPECT_TRUE(date == before || date == after) << date;
    EXPECT_EQ(j, (json{{"date", date},
                       {"mode", 1},
                       {"seed", game::dailySeed(date)},
                       {"entries", json::array()}}));
    // Today's list is kept in memory: a game stored shows in the next answer.
    auto g = send(c, "ann", kDeviceA, 1, dailyGame(1, 6, date, "today"));
    ASSERT_TRUE(g && g->status == 201);
    EXPECT_EQ(names(list(c, date, 1)), (std::vector<std::string>{"ann 6"}));

    struct Case {
        const char* query;
        const char* error;
    };
    const char* noDay = "give the date as ?date=YYYY-MM-DD (a UTC day)";
    const char* noMode = "give the mode as ?mode=0 to ?mode=1";
    const std::vector<Case> cases = {
        {"?date=2027-02-29&mode=0", noDay},
        {"?date=2027-1-4&mode=0", noDay},
        {"?date=&mode=0", noDay},
        {"?date=today&mode=0", noDay},
        {"?date=2027-01-04", noMode},
        {"?date=2027-01-04&mode=2", noMode},
        {"?mode=-1", noMode},
        {"?mode=zero", noMode},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.query);
        auto b = c.Get(std::string("/api/daily") + k.query);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->status, 400) << b->body;
        EXPECT_EQ(body(b), (json{{"error", k.error}}));
    }
}

TEST_P(DailyTest, ADatabaseFromBeforeTheDailyChallengeIsUpgradedInPlace) {
    const std::string url = newDatabase();
    const bool sqlite = GetParam() == "sqlite";
    {
        // The tables as they were made before: games with review states, and tickets.
        auto link = scores::openSqlLink(url);
        link->run(std::string("CREATE TABLE scores (id ") +
                  (sqlite ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                          : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY") +
                  ", mode INTEGER NOT NULL, score INTEGER NOT NULL, name TEXT NOT NULL, frames "
                  "BIGINT NOT NULL, replay_key TEXT NOT NULL UNIQUE, replay TEXT NOT NULL, "
                  "created_at BIGINT NOT NULL, state TEXT NOT NULL DEFAULT 'ranked', sender "
                  "TEXT, device TEXT, figures TEXT NOT NULL DEFAULT '')");
        link->run(
            "CREATE TABLE tickets (hash TEXT PRIMARY KEY, seed BIGINT NOT NULL, issued_at "
            "BIGINT NOT NULL, used_at BIGINT)");
        link->run(
            "INSERT INTO scores (mode, score, name, frames, replay_key, replay, created_at) "
            "VALUES (0, 7, 'Old', 60, 'k', 'r', 1)");
    }
    auto store = scores::openStore(url);
    ASSERT_EQ(store->top(0, 10).size(), 1u);
    scores::NewScore g;
    g.name = "ann";
    g.score = 3;
    g.frames = 60;
    g.device = scores::sha256Hex(kDeviceA);
    g.daily = kDayOne;
    g.replay = dailyGame(0, 3, kDayOne, "first");
    const scores::Added first = store->add(g);
    EXPECT_EQ(first.dailyAttempt, "ranked");
    EXPECT_EQ(first.dailyRank, 1);
    g.score = 9;
    g.replay = dailyGame(0, 9, kDayOne, "second");
    EXPECT_EQ(store->add(g).dailyAttempt, "practice");
    const std::vector<scores::TopRow> day = store->daily(kDayOne, 0, 10);
    ASSERT_EQ(day.size(), 1u);
    EXPECT_EQ(day[0].id, first.id);
    EXPECT_EQ(store->top(0, 10).size(), 3u);  // every game is on the all-time list
    store->addTicket("h", 5, scores::nowMs(), kDayOne);
    EXPECT_EQ(store->takeTicket("h", scores::nowMs()).daily, kDayOne);
}

INSTANTIATE_TEST_SUITE_P(Databases, DailyTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param) { return param.param; });

}  // namespace
