// The top lists' answers in memory: one load for many readers, a new one after a stored game
// or the expiry, one load at a time under a crowd, nothing kept from a failed load; and two
// servers on one database, where each sees its own games at once and the other's within the
// expiry.
#include "server/top_cache.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "tests/server/fake_verifier.h"
#include "tests/server/server_process.h"
#include "tests/services/temp_dir.h"

namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

TEST(TopCache, LoadsOncePerChangeOrExpiry) {
    scores::TopCache cache(scores::TopCacheDef{1h});
    int loads = 0;
    auto load = [&] { return "list " + std::to_string(++loads); };
    for (int i = 0; i < 5; ++i) EXPECT_EQ(*cache.get({0, 10}, load), "list 1");
    EXPECT_EQ(*cache.get({1, 10}, load), "list 2");  // another mode, another answer
    cache.invalidate();
    EXPECT_EQ(*cache.get({0, 10}, load), "list 3");
    EXPECT_EQ(*cache.get({0, 10}, load), "list 3");
    EXPECT_THROW(cache.get({0, 5}, [&]() -> std::string { throw std::runtime_error("db"); }),
                 std::runtime_error);
    EXPECT_EQ(*cache.get({0, 5}, load), "list 4");  // nothing kept from the failure

    scores::TopCache expiring(scores::TopCacheDef{0ms});
    EXPECT_EQ(*expiring.get({0, 10}, load), "list 5");
    EXPECT_EQ(*expiring.get({0, 10}, load), "list 6");
}

TEST(TopCache, ACrowdWaitsForOneLoad) {
    scores::TopCache cache(scores::TopCacheDef{1h});
    std::atomic<int> loads{0};
    std::atomic<bool> release{false};
    auto slow = [&] {
        ++loads;
        while (!release) std::this_thread::sleep_for(1ms);
        return std::string("the list");
    };
    std::vector<std::thread> readers;
    std::atomic<int> right{0};
    for (int i = 0; i < 16; ++i) {
        readers.emplace_back([&] { right += *cache.get({0, 10}, slow) == "the list"; });
    }
    while (loads == 0) std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(20ms);  // the others have come by now, or come after: both fine
    release = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(right, 16);
}

TEST(TopCache, TwoServersOnOneDatabaseSeeEachOthersGames) {
    TempDir dir;
    const std::vector<std::string> args = {"--db", "sqlite:" + dir.file("s.sqlite"), "--rate", "0"};
    scores_test::ServerProcess a(TILT_SCORES_FAKE, args, dir.file("a.log"));
    scores_test::ServerProcess b(TILT_SCORES_FAKE, args, dir.file("b.log"));
    httplib::Client ca("127.0.0.1", a.port());
    httplib::Client cb("127.0.0.1", b.port());
    auto count = [](httplib::Client& c) {
        return json::parse(c.Get("/api/top?mode=0&limit=100")->body)["scores"].size();
    };
    EXPECT_EQ(count(ca), 0u);
    EXPECT_EQ(count(cb), 0u);  // both lists now in memory
    for (int i = 0; i < 3; ++i) {
        const std::string body = json{{"name", "n"},
                                      {"mode", 0},
                                      {"replay", scores_test::fakeReplay(0, i, std::to_string(i))}}
                                     .dump();
        ASSERT_EQ(ca.Post("/api/scores", body, "application/json")->status, 201);
        EXPECT_EQ(count(ca), static_cast<std::size_t>(i + 1));  // its own game at once
    }
    // B's list catches up within its expiry (a second); the bound is only on a hang.
    std::size_t seen = 0;
    for (int i = 0; i < 300 && seen < 3; ++i) {
        seen = count(cb);
        if (seen < 3) std::this_thread::sleep_for(50ms);
    }
    EXPECT_EQ(seen, 3u);
}

}  // namespace
