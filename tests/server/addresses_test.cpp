// Who a request comes from behind a proxy, what a client is limited by, and when a database
// is tried again: the address rules, the back-off, and the rate limit and log line of a server
// behind a trusted proxy.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "server/backoff.h"
#include "server/client_address.h"
#include "tests/server/fake_verifier.h"
#include "tests/server/served.h"

namespace {

using json = nlohmann::json;

scores::TrustedProxies proxies(const std::vector<std::string>& cidrs) {
    std::vector<scores::Network> networks;
    for (const std::string& c : cidrs) networks.push_back(*scores::parseNetwork(c));
    return scores::TrustedProxies(networks);
}

TEST(ClientAddress, OnlyTrustedPeersForwardAndTheLastUntrustedHopIsTheClient) {
    const scores::TrustedProxies trusted = proxies({"127.0.0.1", "10.0.0.0/8", "fd00::/8"});
    struct Case {
        std::string peer, forwardedFor, forwarded, client;
    };
    const std::vector<Case> cases = {
        {"203.0.113.5", "1.2.3.4", "",
         "203.0.113.5"},  // not a proxy of ours: its header is not read
        {"127.0.0.1", "", "", "127.0.0.1"},
        {"127.0.0.1", "1.2.3.4", "", "1.2.3.4"},
        {"127.0.0.1", "6.6.6.6, 1.2.3.4", "", "1.2.3.4"},   // what the client wrote is left of it
        {"127.0.0.1", "1.2.3.4, 10.1.1.1", "", "1.2.3.4"},  // a trusted hop is passed over
        {"fd00::1", "2001:db8::7", "", "2001:db8::7"},
        {"127.0.0.1", "10.0.0.1, 10.0.0.2", "", "10.0.0.1"},  // all trusted: the first
        {"127.0.0.1", "1.2.3.4, nonsense", "", "127.0.0.1"},  // garbage ends the walk
        {"127.0.0.1", "", "for=192.0.2.60;proto=https", "192.0.2.60"},
        {"127.0.0.1", "", "for=1.1.1.1, For=\"[2001:db8:cafe::17]:4711\"", "2001:db8:cafe::17"},
        {"127.0.0.1", "", "for=\"192.0.2.9:80\";by=10.0.0.1", "192.0.2.9"},
        {"127.0.0.1", "", "for=unknown", "127.0.0.1"},
        {"127.0.0.2", "1.2.3.4", "", "127.0.0.2"},  // a /32 is one address
    };
    for (const Case& k : cases) {
        EXPECT_EQ(trusted.client(k.peer, k.forwardedFor, k.forwarded), k.client)
            << k.peer << " | " << k.forwardedFor << " | " << k.forwarded;
    }
    EXPECT_EQ(scores::TrustedProxies().client("127.0.0.1", "1.2.3.4", ""), "127.0.0.1");
}

TEST(ClientAddress, NetworksAndKeys) {
    for (const char* good : {"127.0.0.1", "10.0.0.0/8", "0.0.0.0/0", "::1", "fd00::/8", "::/0",
                             "::ffff:10.0.0.0/104"}) {
        EXPECT_TRUE(scores::parseNetwork(good).has_value()) << good;
    }
    for (const char* bad :
         {"", "x", "1.2.3.4/33", "::/129", "1.2.3.4/", "1.2.3/8", "10.0.0.0/8x"}) {
        EXPECT_FALSE(scores::parseNetwork(bad).has_value()) << bad;
    }
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"1.2.3.4", "1.2.3.4"},
        {"::ffff:1.2.3.4", "1.2.3.4"},
        {"2001:db8:1:2:3:4:5:6", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::9", "2001:db8:1:2::/64"},
        {"[2001:db8:1:3::9]", "2001:db8:1:3::/64"},
        {"::1", "0:0:0:0::/64"},
    };
    for (const auto& [address, key] : keys) EXPECT_EQ(scores::clientKey(address), key) << address;
}

TEST(Backoff, WaitsDoubleUpToTheLongestAndASuccessResets) {
    using ms = std::chrono::milliseconds;
    scores::Backoff b(scores::BackoffDef{ms(100), ms(400)});
    auto t = scores::Backoff::Clock::time_point{} + std::chrono::hours(1);
    ms wait{};
    ASSERT_TRUE(b.mayTry(t, wait));
    ASSERT_TRUE(b.mayTry(t, wait)) << "nothing failed yet: connections open at once";
    b.failed(t);
    b.failed(t + ms(1));  // the other one, failing with it, does not double the wait
    for (const int expected : {100, 200, 400, 400}) {
        EXPECT_FALSE(b.mayTry(t + ms(expected - 1), wait)) << expected;
        EXPECT_GE(wait.count(), 1);
        ASSERT_TRUE(b.mayTry(t + ms(expected), wait)) << expected;
        EXPECT_FALSE(b.mayTry(t + ms(expected), wait)) << "one attempt at a time";
        t += ms(expected);
        b.failed(t);
    }
    ASSERT_TRUE(b.mayTry(t + ms(400), wait));
    b.succeeded();
    ASSERT_TRUE(b.mayTry(t + ms(400), wait));
    b.failed(t + ms(400));
    EXPECT_TRUE(b.mayTry(t + ms(500), wait)) << "the first wait again after a success";
}

// Behind a trusted proxy each forwarded client has its own bucket (IPv6: per /64), and the log
// names it; a client that is not the proxy cannot choose its bucket with the header.
TEST(ScoresBehindProxy, RateLimitAndLogUseTheForwardedClient) {
    scores::ServerDef def;
    def.maxReplayBytes = 1000;
    def.maxBodyBytes = 4000;
    def.rateLimit.perMinute = 1;
    def.rateLimit.burst = 1;
    def.trustedProxies = proxies({"127.0.0.1"});
    scores_test::Served s(def, scores_test::fakeVerify);
    int game = 0;
    auto submitAs = [&](const std::string& forwardedFor) {
        httplib::Client c = s.client();
        ++game;
        const std::string body =
            json{{"name", "p"},
                 {"mode", 0},
                 {"replay", scores_test::fakeReplay(0, game, std::to_string(game))}}
                .dump();
        return c.Post("/api/scores", {{"X-Forwarded-For", forwardedFor}}, body, "application/json")
            ->status;
    };
    EXPECT_EQ(submitAs("198.51.100.1"), 201);
    EXPECT_EQ(submitAs("198.51.100.1"), 429);
    EXPECT_EQ(submitAs("198.51.100.2"), 201);
    EXPECT_EQ(submitAs("2001:db8:1:2::1"), 201);
    EXPECT_EQ(submitAs("2001:db8:1:2::ffff"), 429);  // the same /64
    EXPECT_EQ(submitAs("2001:db8:1:3::1"), 201);
    const auto lines = s.logLines();
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_TRUE(std::regex_search(lines[0], std::regex(R"(^\S+Z 198\.51\.100\.1 POST )")))
        << lines[0];
    EXPECT_NE(lines[4].find(" 2001:db8:1:2::ffff POST "), std::string::npos) << lines[4];
}

}  // namespace
