// Tickets and review through the server, the same cases on SQLite and on a real PostgreSQL, with
// the fake verifier (its replays say their seed, ticket, points and presses): a ticket is used
// once, only on the database that gave it and only by a game of its seed that could have been
// played since; a game whose figures are no person's is held, never listed.
#include "server/tickets.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/score_store.h"
#include "server/scores_server.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/served.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;

// A server in-process on a free port, on the database `url`, with the fake verifier.
class Served : public scores_test::Served {
public:
    Served(const std::string& url, const scores::ServerDef& def)
        : scores_test::Served(url, def, scores_test::fakeVerify) {}
};

scores::ServerDef openDef() {
    scores::ServerDef def;
    def.rateLimit.perMinute = 0;
    return def;
}

struct Given {
    std::string ticket;
    std::uint32_t seed = 0;
};

Given ticketFrom(httplib::Client& c) {
    auto r = c.Post("/api/tickets", "", "application/json");
    Given g;
    EXPECT_TRUE(r && r->status == 201) << (r ? r->body : "no answer");
    if (!r || r->status != 201) return g;
    const json j = json::parse(r->body);
    g.ticket = j["ticket"].get<std::string>();
    g.seed = j["seed"].get<std::uint32_t>();
    return g;
}

// A person's game of `points` points: each new colour answered 230 to 330 ms after it shows,
// with a second tap 130 ms later.
std::pair<std::vector<long>, std::vector<long>> personsInputs(int points) {
    std::vector<long> at;
    std::vector<long> taps;
    for (int i = 0; i < points; ++i) {
        const long p = 60 + 100L * i;
        at.push_back(p);
        taps.push_back(p + 14 + (i * 7) % 6);
        taps.push_back(p + 22 + (i * 5) % 6);
    }
    return {at, taps};
}

// A machine's: every new colour answered in the next frame.
std::pair<std::vector<long>, std::vector<long>> machinesInputs(int points) {
    std::vector<long> at;
    std::vector<long> taps;
    for (int i = 0; i < points; ++i) {
        at.push_back(60 + 100L * i);
        taps.push_back(61 + 100L * i);
    }
    return {at, taps};
}

// A game under `ticket`, `frames` long (6: a tenth of a second), with a person's inputs.
std::string gameUnder(const Given& t, int score, const std::string& tag, long frames = 6,
                      bool person = true) {
    const auto [points, taps] = person ? personsInputs(score) : machinesInputs(score);
    return scores_test::fakeTicketed(0, score, frames, t.seed, t.ticket, points, taps, tag);
}

std::string submission(const std::string& name, const std::string& replay) {
    return json{{"name", name}, {"mode", 0}, {"replay", replay}}.dump();
}

httplib::Result post(httplib::Client& c, const std::string& replay) {
    return c.Post("/api/scores", submission("p", replay), "application/json");
}

std::string errorOf(const httplib::Result& r) {
    const json body = json::parse(r->body, nullptr, false);
    return body.is_object() && body.contains("error") ? body["error"].get<std::string>() : "";
}

// Waits until a tenth of a second of play could have been played since a ticket was given.
void letPlay() {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
}

class TicketsTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && scores_test::postgres() == nullptr) {
            GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
        }
    }
    std::string newDatabase() { return scores_test::newDatabase(GetParam(), dir_.path()); }

    TempDir dir_;
};

TEST_P(TicketsTest, ATicketIsOneGameOfItsSeedPlayedSinceItWasGiven) {
    Served s(newDatabase(), openDef());
    httplib::Client c = s.client();
    const Given a = ticketFrom(c);
    const Given b = ticketFrom(c);
    EXPECT_EQ(a.ticket.size(), 32u);
    EXPECT_TRUE(std::all_of(a.ticket.begin(), a.ticket.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f');
    })) << a.ticket;
    EXPECT_NE(a.ticket, b.ticket);
    letPlay();

    auto ok = post(c, gameUnder(a, 12, "first"));
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->status, 201) << ok->body;
    EXPECT_EQ(json::parse(ok->body)["rank"], 1);
    EXPECT_EQ(json::parse(ok->body)["state"], "ranked");

    Given forged = a;
    forged.ticket = std::string(32, 'a');
    Given otherSeed = b;
    otherSeed.seed = b.seed + 1;
    const Given soon = ticketFrom(c);
    struct Case {
        std::string what;
        std::string replay;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"the same ticket again", gameUnder(a, 30, "again"), "used by another game"},
        {"a forged ticket", gameUnder(forged, 30, "forged"), "not one this server gave"},
        {"another seed", gameUnder(otherSeed, 30, "seed"), "not played from its ticket's seed"},
        {"ten minutes of play at once", gameUnder(soon, 30, "soon", 36000),
         "sent sooner than it could be played"},
    };
    for (const Case& k : cases) {
        auto r = post(c, k.replay);
        ASSERT_TRUE(r) << k.what;
        EXPECT_EQ(r->status, 422) << k.what << ": " << r->body;
        const std::string why = errorOf(r);
        EXPECT_NE(why.find(k.reason), std::string::npos) << k.what << ": " << why;
        EXPECT_EQ(why.find('\n'), std::string::npos);
    }
    // A ticket refused for its seed or its haste is spent all the same.
    auto late = post(c, gameUnder(b, 30, "seed right, ticket spent"));
    EXPECT_NE(errorOf(late).find("used by another game"), std::string::npos) << late->body;
    const auto top = s.store().top(0, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].score, 12);
}

TEST_P(TicketsTest, AnotherDatabasesTicketIsRefused) {
    Served here(newDatabase(), openDef());
    Served there(newDatabase(), openDef());
    httplib::Client h = here.client();
    httplib::Client t = there.client();
    const Given theirs = ticketFrom(t);
    letPlay();
    auto r = post(h, gameUnder(theirs, 12, "elsewhere"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 422);
    EXPECT_NE(errorOf(r).find("not one this server gave"), std::string::npos) << r->body;
    // There, where it was given, it is good.
    auto ok = post(t, gameUnder(theirs, 12, "elsewhere"));
    EXPECT_EQ(ok->status, 201) << ok->body;
    EXPECT_TRUE(here.store().top(0, 10).empty());
}

TEST_P(TicketsTest, MachinesFiguresAreHeldForReviewAndNeverListed) {
    Served s(newDatabase(), openDef());
    httplib::Client c = s.client();
    struct Case {
        std::string what;
        std::string replay;
        std::string state;
    };
    std::vector<long> steadyPoints;
    std::vector<long> steadyTaps;  // every new colour answered exactly 267 ms after it shows
    for (long i = 0; i < 20; ++i) {
        steadyPoints.push_back(60 + 100 * i);
        steadyTaps.push_back(76 + 100 * i);
    }
    std::vector<long> burst;
    for (long f = 100; f < 160; f += 3) burst.push_back(f);  // 20 taps in one second
    const std::vector<Case> cases = {
        {"a person's timing", gameUnder(ticketFrom(c), 20, "person"), "ranked"},
        {"a machine's timing", gameUnder(ticketFrom(c), 40, "machine", 6, false), "held"},
        {"a machine's, two points",
         scores_test::fakeTicketed(0, 2, 600, 0, "", {60, 160}, {61, 161}, "machine2"), "held"},
        {"no ticket, a machine's",
         scores_test::fakeTicketed(0, 50, 600, 0, "", machinesInputs(50).first,
                                   machinesInputs(50).second, "bare machine"),
         "held"},
        {"a patient machine's steady timing",
         scores_test::fakeTicketed(0, 20, 600, 0, "", steadyPoints, steadyTaps, "steady"), "held"},
        {"twenty taps in a second", scores_test::fakeTicketed(0, 3, 600, 0, "", {}, burst, "burst"),
         "held"},
        {"no ticket, too few answers to judge",
         scores_test::fakeTicketed(0, 1, 600, 0, "", {60}, {90}, "short"), "ranked"},
    };
    letPlay();
    for (const Case& k : cases) {
        auto r = post(c, k.replay);
        ASSERT_TRUE(r) << k.what;
        ASSERT_EQ(r->status, 201) << k.what << ": " << r->body;
        const json j = json::parse(r->body);
        EXPECT_EQ(j["state"], k.state) << k.what;
        if (k.state == "held") {
            EXPECT_EQ(j["status"], "waiting for review") << k.what;
            EXPECT_FALSE(j.contains("rank")) << k.what;
            // Sent again: the same stored game, still held.
            auto again = post(c, k.replay);
            EXPECT_EQ(again->status, 409);
            EXPECT_EQ(json::parse(again->body)["state"], "held");
        }
    }
    const auto top = s.store().top(0, 10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[0].score, 20);
    EXPECT_EQ(top[1].score, 1);
}

TEST_P(TicketsTest, WhereTicketsAreRequiredAGameWithoutOneIsKeptUnranked) {
    scores::ServerDef def = openDef();
    def.requireTickets = true;
    Served s(newDatabase(), def);
    httplib::Client c = s.client();
    auto r = post(c, scores_test::fakeTicketed(0, 9, 600, 0, "", {}, {}, "bare"));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body;
    EXPECT_EQ(json::parse(r->body)["state"], "unranked");
    EXPECT_TRUE(s.store().top(0, 10).empty());
    const Given t = ticketFrom(c);
    letPlay();
    auto ok = post(c, gameUnder(t, 5, "ticketed"));
    EXPECT_EQ(json::parse(ok->body)["rank"], 1) << ok->body;
}

TEST_P(TicketsTest, ServersOnOneDatabaseShareTicketsAndOneTicketGoesOnce) {
    const std::string url = newDatabase();
    Served a(url, openDef());
    Served b(url, openDef());
    httplib::Client ca = a.client();
    httplib::Client cb = b.client();
    const Given fromA = ticketFrom(ca);
    letPlay();
    auto ok = post(cb, gameUnder(fromA, 7, "a to b"));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 201) << ok->body;

    // One ticket in two games sent to both servers at once: one is stored.
    for (int round = 0; round < 5; ++round) {
        const Given t = ticketFrom(ca);
        letPlay();
        auto first = std::async(std::launch::async, [&] {
            httplib::Client c = a.client();
            return post(c, gameUnder(t, 8, "race a " + std::to_string(round)))->status;
        });
        auto second = std::async(std::launch::async, [&] {
            httplib::Client c = b.client();
            return post(c, gameUnder(t, 8, "race b " + std::to_string(round)))->status;
        });
        const int x = first.get();
        const int y = second.get();
        EXPECT_EQ((x == 201) + (y == 201), 1) << x << " " << y;
        EXPECT_EQ((x == 422) + (y == 422), 1) << x << " " << y;
    }
    EXPECT_EQ(a.store().top(0, 100).size(), 6u);
}

INSTANTIATE_TEST_SUITE_P(Databases, TicketsTest, ::testing::Values("sqlite", "postgresql"));

}  // namespace
