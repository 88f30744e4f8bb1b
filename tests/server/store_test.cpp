// The scores database, the same cases on SQLite and on a real PostgreSQL: the order of the top
// list and the ranks add() returns, one row per game however often or from wherever it is sent,
// hostile text kept verbatim, nothing lost when the database is opened again.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <optional>
#include <set>
#include <thread>

#include "server/score_store.h"
#include "tests/server/databases.h"
#include "tests/server/fake_verifier.h"
#include "tests/services/temp_dir.h"

namespace {

using scores::Added;
using scores::NewScore;
using scores::ScoreStore;

NewScore game(const std::string& name, int mode, int score, const std::string& tag) {
    NewScore g;
    g.name = name;
    g.mode = mode;
    g.score = score;
    g.frames = 600;
    g.replay = scores_test::fakeReplay(mode, score, tag);
    return g;
}

class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "postgresql" && scores_test::postgres() == nullptr) {
            GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
        }
        url_ = scores_test::newDatabase(GetParam(), dir_.path());
        store_ = scores::openStore(url_);
    }

    TempDir dir_;
    std::string url_;
    std::unique_ptr<ScoreStore> store_;
};

TEST_P(StoreTest, RanksFollowScoreThenEarlierGameAndModesAreApart) {
    // (score, rank add() answers): a tie ranks after the game stored first.
    const std::vector<std::pair<int, long>> adds = {{5, 1}, {9, 1}, {5, 3}, {12, 1}, {0, 5}};
    std::vector<long long> ids;
    for (std::size_t i = 0; i < adds.size(); ++i) {
        const Added a =
            store_->add(game("p" + std::to_string(i), 0, adds[i].first, "g" + std::to_string(i)));
        EXPECT_EQ(a.rank, adds[i].second) << "game " << i;
        EXPECT_EQ(a.score, adds[i].first);
        EXPECT_FALSE(a.duplicate);
        ids.push_back(a.id);
    }
    store_->add(game("other", 1, 100, "mode 1"));

    const auto top = store_->top(0, 4);
    ASSERT_EQ(top.size(), 4u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"p3", 12}, {"p1", 9}, {"p0", 5}, {"p2", 5}};
    for (std::size_t i = 0; i < top.size(); ++i) {
        EXPECT_EQ(top[i].rank, static_cast<long>(i) + 1);
        EXPECT_EQ(top[i].name, expected[i].first);
        EXPECT_EQ(top[i].score, expected[i].second);
        EXPECT_GT(top[i].when, 1700000000);  // a time from the database, in seconds
    }
    EXPECT_EQ(top[2].id, ids[0]);
    EXPECT_EQ(top[3].id, ids[2]);

    const auto other = store_->top(1, 10);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(other[0].name, "other");
    EXPECT_TRUE(store_->top(7, 10).empty());
}

TEST_P(StoreTest, TheSameGameIsStoredOnceWhoeverSendsIt) {
    const Added first = store_->add(game("owner", 0, 40, "one game"));
    // The same replay again, from someone else, with other line ends and trailing spaces.
    NewScore copy = game("thief", 0, 40, "one game");
    copy.replay = "fake mode=0 score=40 frames=600 one game  \r\n\r\n";
    const Added again = store_->add(copy);
    EXPECT_TRUE(again.duplicate);
    EXPECT_EQ(again.id, first.id);
    EXPECT_EQ(again.rank, 1);
    const auto found = store_->find(copy.replay);
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->duplicate);
    EXPECT_EQ(found->id, first.id);
    EXPECT_EQ(found->score, 40);
    EXPECT_EQ(found->rank, 1);
    EXPECT_FALSE(store_->find(scores_test::fakeReplay(0, 40, "another game")));
    const auto top = store_->top(0, 10);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].name, "owner");
}

TEST_P(StoreTest, HostileTextIsKeptVerbatim) {
    const std::string name = "Robert'); DROP TABLE scores;--";
    NewScore g = game(name, 0, 3, "x");
    g.replay += "# \"quotes\" 'single' \\backslash\\ $1 ?1 %s \xc3\xa9\xe2\x9c\x93\n";
    const Added a = store_->add(g);
    const auto stored = store_->replay(a.id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->replay, g.replay);
    EXPECT_EQ(stored->name, name);
    EXPECT_EQ(stored->score, 3);
    EXPECT_EQ(store_->top(0, 1).at(0).name, name);
    EXPECT_FALSE(store_->replay(a.id + 1000));
}

TEST_P(StoreTest, OpeningTheDatabaseAgainLosesNothing) {
    std::vector<long long> ids;
    for (int i = 0; i < 5; ++i) ids.push_back(store_->add(game("n", 0, i, std::to_string(i))).id);
    store_.reset();
    store_ = scores::openStore(url_);
    const auto top = store_->top(0, 10);
    ASSERT_EQ(top.size(), 5u);
    EXPECT_EQ(top[0].id, ids[4]);
    // Ids go on from where they were.
    EXPECT_GT(store_->add(game("n", 0, 1, "after")).id, ids[4]);
    EXPECT_TRUE(store_->healthy());
}

// Two stores on one database (two servers) and several threads each, every game sent twice:
// each game is in the table once, with one answer that stored it and one that found it.
TEST_P(StoreTest, ConcurrentSubmissionsFromTwoStoresCountEachGameOnce) {
    std::unique_ptr<ScoreStore> second = scores::openStore(url_);
    constexpr int kGames = 60;
    constexpr int kThreads = 6;
    std::mutex mutex;
    std::map<int, std::vector<Added>> answers;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ScoreStore& store = t % 2 == 0 ? *store_ : *second;
            // Threads t and t+1 (different stores) send the same games.
            for (int g = (t / 2) % 3; g < kGames; g += 3) {
                try {
                    const Added a = store.add(
                        game("t" + std::to_string(t), 0, g % 17, "game " + std::to_string(g)));
                    std::lock_guard<std::mutex> lock(mutex);
                    answers[g].push_back(a);
                } catch (const std::exception& e) {
                    ++failures;
                    ADD_FAILURE() << e.what();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    ASSERT_EQ(failures, 0);
    ASSERT_EQ(answers.size(), static_cast<std::size_t>(kGames));
    std::set<long long> ids;
    for (const auto& [g, list] : answers) {
        ASSERT_EQ(list.size(), 2u) << "game " << g;
        EXPECT_EQ(list[0].id, list[1].id) << "game " << g;
        EXPECT_NE(list[0].duplicate, list[1].duplicate) << "game " << g;
        ids.insert(list[0].id);
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kGames));
    EXPECT_EQ(store_->top(0, 100).size(), static_cast<std::size_t>(kGames));
}

// PostgreSQL stopped at once and started again under a running store: the calls during and
// just after fail with StoreError (the server answers 503), then the store reconnects by
// itself and nothing committed is lost.
TEST(PostgresStore, ReconnectsAfterTheDatabaseRestarts) {
    scores_test::ScratchPostgres* pg = scores_test::postgres();
    if (pg == nullptr) GTEST_SKIP() << "PostgreSQL is not installed (scripts/setup.sh installs it)";
    TempDir dir;
    scores::StoreDef def;
    def.connections = 2;
    auto store = scores::openStore(scores_test::newDatabase("postgresql", dir.path()), def);
    const long long before = store->add(game("a", 0, 5, "before")).id;
    store->top(0, 1);  // both connections have been used
    pg->restart();
    int failures = 0;
    std::optional<Added> after;
    for (int attempt = 0; attempt < 10 && !after; ++attempt) {
        try {
            after = store->add(game("b", 0, 9, "after"));
        } catch (const scores::StoreError& e) {
            ++failures;
            EXPECT_NE(std::string(e.what()).find("PostgreSQL"), std::string::npos) << e.what();
        }
    }
    ASSERT_TRUE(after) << "the store did not reconnect";
    EXPECT_LE(failures, 2);  // one call per broken connection at most
    EXPECT_TRUE(store->healthy());
    const auto top = store->top(0, 10);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top[1].id, before);
}

INSTANTIATE_TEST_SUITE_P(Databases, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& param) { return param.param; });

}  // namespace
