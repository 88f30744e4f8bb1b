// The keepers on SQLite and on a real PostgreSQL: names owned by their first device, bans,
// review states off the lists, senders kept as a keyed hash and forgotten on time, and the
// admin command that works them.
#include "server/keepers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "server/admin.h"
#include "server/periods.h"
#include "server/score_store.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/services/temp_dir.h"

namespace {

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class KeepersTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && scores_test::postgres() == nullptr) {
            GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
        }
        url_ = scores_test::newDatabase(GetParam(), dir_.path());
        store_ = scores::openStore(url_);
        keepers_ = scores::openKeepers(url_);
    }

    long long add(const std::string& name, int score, const std::string& tag) {
        scores::NewScore g;
        g.name = name;
        g.score = score;
        g.frames = 600;
        g.replay = scores_test::fakeReplay(0, score, tag);
        return store_->add(g).id;
    }

    // Runs `tiltorbit-scores admin --db URL ARGS...`; its output in `out`.
    int admin(std::vector<std::string> args, std::string& out) {
        args.insert(args.begin(), {"--db", url_});
        std::ostringstream o, e;
        const int rc = scores::runAdmin(args, o, e);
        out = o.str() + e.str();
        return rc;
    }

    std::vector<long long> topIds() {
        std::vector<long long> ids;
        for (const scores::TopRow& r : store_->top(0, 100)) ids.push_back(r.id);
        return ids;
    }

    TempDir dir_;
    std::string url_;
    std::unique_ptr<scores::ScoreStore> store_;
    std::unique_ptr<scores::Keepers> keepers_;
};

TEST_P(KeepersTest, ANameBelongsToItsFirstDevice) {
    EXPECT_FALSE(keepers_->owner("Ann"));
    EXPECT_TRUE(keepers_->claim("Ann", "device-a"));
    EXPECT_TRUE(keepers_->claim("Ann", "device-a"));
    EXPECT_FALSE(keepers_->claim("Ann", "device-b"));
    EXPECT_EQ(keepers_->owner("Ann").value_or(""), "device-a");
    // Another server on the same database sees the same owner.
    EXPECT_EQ(scores::openKeepers(url_)->owner("Ann").value_or(""), "device-a");
}

TEST_P(KeepersTest, SendersAreAKeyedHashFromTheDatabasesOwnSecret) {
    const std::string a = keepers_->sender("127.0.0.1");
    EXPECT_EQ(a.size(), 64u);
    EXPECT_NE(a, keepers_->sender("127.0.0.2"));
    EXPECT_NE(a, scores::sha256Hex("127.0.0.1"));  // not a plain hash anyone can recompute
    EXPECT_EQ(scores::openKeepers(url_)->sender("127.0.0.1"), a);  // one secret per database
    TempDir other;
    const std::string otherUrl = scores_test::newDatabase(GetParam(), other.path());
    scores::openStore(otherUrl);
    EXPECT_NE(scores::openKeepers(otherUrl)->sender("127.0.0.1"), a);  // never a built-in key
}

TEST_P(KeepersTest, AdminHidesApprovesAndBansAndTheListsFollow) {
    const long long first = add("Ann", 50, "a");
    const long long second = add("Bob", 40, "b");
    const long long third = add("Cy", 30, "c");
    keepers_->trace(second, keepers_->sender("127.0.0.9"), "device-b");
    keepers_->setState(third, "held");
    EXPECT_EQ(topIds(), (std::vector<long long>{first, second}));

    std::string out;
    EXPECT_EQ(admin({"held"}, out), 0);
    EXPECT_NE(out.find(std::to_string(third) + "  held"), std::string::npos) << out;
    EXPECT_NE(out.find("1 games held"), std::string::npos) << out;

    EXPECT_EQ(admin({"approve", std::to_string(third)}, out), 0) << out;
    EXPECT_EQ(admin({"hide", std::to_string(first)}, out), 0) << out;
    EXPECT_EQ(topIds(), (std::vector<long long>{second, third}));
    EXPECT_EQ(keepers_->game(first)->state, "hidden");

    EXPECT_EQ(admin({"show", std::to_string(second)}, out), 0);
    EXPECT_NE(out.find("device: device-b"), std::string::npos) << out;
    EXPECT_EQ(admin({"ban-device", std::to_string(second)}, out), 0) << out;
    EXPECT_TRUE(keepers_->banned("device-b", "Someone"));
    EXPECT_EQ(admin({"ban-name", "  Cy "}, out), 0) << out;
    EXPECT_TRUE(keepers_->banned("", "Cy"));
    EXPECT_FALSE(keepers_->banned("device-c", "Dee"));
    EXPECT_TRUE(topIds().empty());

    // Misuse says what to do; a missing game is an error.
    EXPECT_EQ(admin({"hide"}, out), 2);
    EXPECT_NE(out.find("hide takes one game id"), std::string::npos) << out;
    EXPECT_EQ(admin({"sweep"}, out), 2);
    EXPECT_EQ(admin({"show", "999999"}, out), 1);
    EXPECT_NE(out.find("no stored game"), std::string::npos) << out;
}

// `view ID` writes the stored replay to a file of the tool's naming (never replacing one) or the
// keeper's (--out), and prints the command that watches it, the file's name quoted for a shell.
TEST_P(KeepersTest, AdminViewWritesTheReplayAndTheCommandThatWatchesIt) {
    const long long id = add("Ann", 12, "a");
    const std::string replay = store_->replay(id)->replay;
    TempDir here;
    char* was = getcwd(nullptr, 0);
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    std::string out;
    const std::string name = "game-" + std::to_string(id) + ".replay";
    EXPECT_EQ(admin({"view", std::to_string(id)}, out), 0) << out;
    EXPECT_NE(out.find("\ntiltorbit --replay " + name + "\n"), std::string::npos) << out;
    EXPECT_EQ(readText(here.file(name)), replay);
    // A second time the name is taken: nothing is replaced, the keeper is told what to do.
    std::ofstream(here.file(name)) << "mine";
    EXPECT_EQ(admin({"view", std::to_string(id)}, out), 1);
    EXPECT_NE(out.find("give another file with --out FILE"), std::string::npos) << out;
    EXPECT_EQ(readText(here.file(name)), "mine");
    ASSERT_EQ(chdir(was), 0);
    std::free(was);

    const std::string chosen = here.file("it's mine.replay");
    EXPECT_EQ(admin({"view", std::to_string(id), "--out", chosen}, out), 0) << out;
    EXPECT_EQ(readText(chosen), replay);
    EXPECT_NE(out.find("tiltorbit --replay '" + here.path() + "/it'\\''s mine.replay'\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(admin({"view", "999999"}, out), 1);
    EXPECT_EQ(admin({"show", std::to_string(id), "--out", chosen}, out), 2);
    EXPECT_NE(out.find("--out is for view"), std::string::npos) << out;
}

TEST_P(KeepersTest, SendersAreForgottenAfterTheirTime) {
    const long long id = add("Ann", 5, "a");
    keepers_->trace(id, keepers_->sender("127.0.0.1"), "device-a");
    const long long now = static_cast<long long>(std::time(nullptr));
    EXPECT_EQ(keepers_->purge(now - 86400), 0);  // stored just now: kept
    EXPECT_EQ(keepers_->game(id)->device, "device-a");
    EXPECT_EQ(keepers_->purge(now + 10), 1);
    EXPECT_TRUE(keepers_->game(id)->sender.empty());
    EXPECT_TRUE(keepers_->game(id)->device.empty());
    EXPECT_EQ(keepers_->game(id)->score, 5);  // the game itself stays
}

TEST_P(KeepersTest, RanksByPeriodCountOnlyRankedGamesOfThePeriod) {
    const long long a = add("Ann", 50, "a");
    const long long b = add("Bob", 40, "b");
    const long long now = static_cast<long long>(std::time(nullptr));
    EXPECT_EQ(keepers_->rank(0, 40, b, 0), 2);
    EXPECT_EQ(keepers_->rank(0, 40, b, scores::periodStart("day", now)), 2);
    EXPECT_EQ(keepers_->rank(0, 40, b, now + 86400), 1);  // a period with none before it
    keepers_->setState(a, "held");
    EXPECT_EQ(keepers_->rank(0, 40, b, 0), 1);
    EXPECT_TRUE(store_->top(0, 10, now + 86400).empty());
}

TEST_P(KeepersTest, ADatabaseFromBeforeTheKeepersIsUpgradedInPlace) {
    TempDir old;
    const std::string url = scores_test::newDatabase(GetParam(), old.path());
    const std::string id = GetParam() == "sqlite"
                               ? "INTEGER PRIMARY KEY AUTOINCREMENT"
                               : "BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY";
    {
        auto link = scores::openSqlLink(url);
        link->run("CREATE TABLE scores (id " + id +
                  ", mode INTEGER NOT NULL, score INTEGER NOT NULL, name TEXT NOT NULL, frames "
                  "BIGINT NOT NULL, replay_key TEXT NOT NULL UNIQUE, replay TEXT NOT NULL, "
                  "created_at BIGINT NOT NULL)");
        link->run(
            "INSERT INTO scores (mode, score, name, frames, replay_key, replay, created_at) "
            "VALUES (0, 7, 'Old', 60, 'k', 'r', 1)");
    }
    auto store = scores::openStore(url);
    auto keepers = scores::openKeepers(url);
    ASSERT_EQ(store->top(0, 10).size(), 1u);
    const long long kept = store->top(0, 10)[0].id;
    EXPECT_EQ(keepers->game(kept)->state, "ranked");
    EXPECT_TRUE(keepers->game(kept)->sender.empty());
    EXPECT_TRUE(keepers->claim("Old", "device-o"));
}

INSTANTIATE_TEST_SUITE_P(Databases, KeepersTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param) { return param.param; });

TEST(Periods, UtcDaysAndIsoWeeks) {
    // 2027-01-04 is a Monday; 2027-01-10 the Sunday of its ISO week.
    const long long monday = 1799020800;  // 2027-01-04T00:00:00Z
    EXPECT_EQ(scores::periodStart("day", monday + 3600), monday);
    EXPECT_EQ(scores::periodStart("week", monday + 3600), monday);
    EXPECT_EQ(scores::periodStart("week", monday + 6 * 86400 + 86399), monday);
    EXPECT_EQ(scores::periodStart("week", monday - 1), monday - 7 * 86400);
    EXPECT_EQ(scores::periodStart("day", monday - 1), monday - 86400);
    EXPECT_EQ(scores::periodStart("all", monday), 0);
    EXPECT_EQ(scores::periodStart("year", monday), -1);
}

}  // namespace
