// The server's small parts on their own: name normalisation, the rate limiter, the verification
// pool's bound and its answers, the replay key, the command line and the review of a game's
// figures.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <stdexcept>

#include "server/figures.h"
#include "server/names.h"
#include "server/options.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"
#include "server/verify_pool.h"

namespace {

TEST(Names, NormalisedOrRefusedWithAReason) {
    struct Case {
        std::string raw;
        std::string kept;  // empty: refused
        std::string why;   // part of the reason
    };
    const std::vector<Case> cases = {
        {"Ann", "Ann", ""},
        {"  Ann   \t Lee \n", "Ann Lee", ""},
        {"<b>&\"'", "<b>&\"'", ""},  // kept as typed, escaped when shown
        {"Jos\xc3\xa9 \xe2\x9c\x93", "Jos\xc3\xa9 \xe2\x9c\x93", ""},  // UTF-8 counts characters
        {std::string(20, 'x'), std::string(20, 'x'), ""},
        {std::string(10, ' ') + std::string(20, 'y') + "  ", std::string(20, 'y'), ""},
        {"\xc3\xa9" + std::string(19, 'e'), "\xc3\xa9" + std::string(19, 'e'), ""},
        {std::string(21, 'x'), "", "21 characters"},
        {"", "", "empty"},
        {" \t\n ", "", "empty"},
        {"a\x01"
         "b",
         "", "control"},
        {"a\x7f", "", "control"},
        {"a\xc2\x85", "", "control"},  // C1 next line
        {"a\xe2\x80\xae"
         "b",
         "", "control"},  // right-to-left override
        {"a\xe2\x80\x8b"
         "b",
         "", "control"},  // zero width space
        {"\xff", "", "UTF-8"},
        {"\xc3", "", "UTF-8"},          // cut short
        {"\xc0\xaf", "", "UTF-8"},      // overlong '/'
        {"\xed\xa0\x80", "", "UTF-8"},  // a surrogate
        // Unicode NFC: a letter and its accent typed apart are the one letter.
        {"Jose\xcc\x81", "Jos\xc3\xa9", ""},
        // Blank-looking spaces are blanks: collapsed, and nothing but them is empty.
        {"Ann\xe3\x80\x80\xc2\xa0Lee", "Ann Lee", ""},
        {"\xe3\x80\x80\xe3\x80\x80", "", "empty"},  // U+3000
        {"\xc2\xa0", "", "empty"},                  // U+00A0
        // Names that look blank or hide characters are refused.
        {"\xc2\xad\xc2\xad", "", "invisible"},   // soft hyphens (Cf)
        {"\xe3\x85\xa4", "", "invisible"},       // U+3164 Hangul filler
        {"a\xe1\x85\x9f", "", "invisible"},      // U+115F
        {"\xef\xbe\xa0", "", "invisible"},       // U+FFA0
        {"\xe2\xa0\x80", "", "invisible"},       // U+2800 Braille blank
        {"a\xf3\xa0\x81\x81", "", "invisible"},  // a tag character
        {"a\xd8\x9c", "", "invisible"},          // U+061C Arabic letter mark
        {"\xcc\x81", "", "shows no character"},  // a mark alone
        {"x\xcc\x81\xcc\x82\xcc\x83", "x\xcc\x81\xcc\x82\xcc\x83", ""},  // three are kept
        {"a" +
             [] {
                 std::string marks;
                 for (int i = 0; i < 19; ++i) marks += "\xcd\x8f";  // U+034F is Mn
                 return marks;
             }(),
         "", "combining marks"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(scores::normaliseName(c.raw, why), c.kept) << testing::PrintToString(c.raw);
        if (c.kept.empty()) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        } else {
            EXPECT_TRUE(why.empty()) << why;
        }
    }
}

TEST(RateLimiter, BurstThenOneTokenAtTheRatePerAddress) {
    scores::RateLimitDef def;
    def.perMinute = 60;
    // At 60 a minute a bucket gains one token per second, and it never holds more than 2.
    def.burst = 2;
    def.maxAddresses = 2;
    scores::RateLimiter limiter(def);
    // The caller passes the time in, so the test moves the clock itself and never sleeps.
    const auto t0 = scores::RateLimiter::Clock::time_point{} + std::chrono::hours(1);
    int retry = 0;
    EXPECT_TRUE(limiter.allow("a", t0, retry));
    EXPECT_TRUE(limiter.allow("a", t0, retry));
    EXPECT_FALSE(limiter.allow("a", t0, retry));
    EXPECT_EQ(retry, 1);
    EXPECT_TRUE(limiter.allow("b", t0, retry));  // another address has its own bucket
    EXPECT_FALSE(limiter.allow("a", t0 + std::chrono::milliseconds(500), retry));
    // Half a token had come back at 500 ms and was refused. At 1001 ms there is just over one,
    // which shows that the refused call cost nothing.
    EXPECT_TRUE(limiter.allow("a", t0 + std::chrono::milliseconds(1001), retry));
    // A third address while two are tracked: "b", whose bucket is full again, is forgotten.
    EXPECT_TRUE(limiter.allow("c", t0 + std::chrono::milliseconds(1001), retry));

    def.perMinute = 0;  // off
    // With a rate of 0 the burst of 2 no longer matters: 100 calls at one instant all pass.
    scores::RateLimiter off(def);
    for (int i = 0; i < 100; ++i) EXPECT_TRUE(off.allow("a", t0, retry));
}

TEST(VerifyPool, RefusesBeyondItsQueueAndAnswersEverySubmission) {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    int playing = 0;
    scores::VerifyPoolDef def;
    def.workers = 1;
    def.queueLimit = 2;
    scores::VerifyPool pool(def, [&](const std::string& text) {
        std::unique_lock<std::mutex> lock(mutex);
        ++playing;
        changed.notify_all();
        // Waiting releases the mutex, which lets the test thread read playing and later set open.
        changed.wait(lock, [&] { return open; });
        if (text == "throw") throw std::runtime_error("broken input");
        scores::Verdict v;
        v.accepted = true;
        // The score is the length of the text, so each answer can be matched to its submission:
        // "a" gives 1 and "ccc" gives 3.
        v.score = static_cast<int>(text.size());
        return v;
    });
    auto first = pool.submit("a");
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Until the worker has taken "a" off the queue, the count of waiting games below would
        // depend on timing.
        changed.wait(lock, [&] { return playing == 1; });  // the one worker is busy
    }
    auto second = pool.submit("throw");
    auto third = pool.submit("ccc");
    EXPECT_EQ(pool.waiting(), 2u);
    // Two games already wait, so a full queue answers at once with nothing instead of blocking.
    EXPECT_FALSE(pool.submit("full"));
    ASSERT_TRUE(first && second && third);
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Set under the mutex, or the worker could test the flag, miss the notification and sleep
        // on.
        open = true;
    }
    changed.notify_all();
    EXPECT_EQ(first->get().score, 1);
    const scores::Verdict failed = second->get();
    EXPECT_FALSE(failed.accepted);
    EXPECT_NE(failed.reason.find("broken input"), std::string::npos);
    // The single worker answers this after the input that threw, so an exception ends one game and
    // not the thread.
    EXPECT_EQ(third->get().score, 3);
    EXPECT_TRUE(pool.submit("again"));  // room again; the destructor still plays it
}

TEST(ReplayKey, IgnoresOnlyWhatTheGameIgnores) {
    const std::string text = "#replay rules 3\n#replay seed 7\n30 tap 375 667\n80 key\n";
    const std::string key = scores::replayKey(text);
    EXPECT_EQ(key.size(), 64u);
    const std::vector<std::string> same = {
        "#replay rules 3\r\n#replay seed 7\r\n\r\n30 tap 375 667\r\n80 key",
        "#replay rules 3\n#replay seed 7\n# a comment\n  30  tap\t375 667 # taps\n\n80 key\n",
        "80 key\n#replay seed 7\n30 tap 375 667\n#replay rules 03\n",  // as the game reads it
    };
    for (const std::string& t : same) EXPECT_EQ(scores::replayKey(t), key) << t;
    const std::vector<std::string> other = {
        "#replay rules 3\n#replay seed 8\n30 tap 375 667\n80 key\n",  // header lines count
        "#replay rules 3\n#replay seed 7\n30 tap 375 668\n80 key\n",
        "#replay rules 3\n#replay seed 7\n30 down 375 667\n30 up 375 667\n30 tap 375 667\n80 key\n",
        "#replay rules 3\n#replay seed 7\n30 tap 375 667\n",
    };
    for (const std::string& t : other) EXPECT_NE(scores::replayKey(t), key) << t;
}

TEST(Options, DefaultsFlagsAndErrors) {
    scores::Options o;
    std::string error;
    ASSERT_TRUE(scores::parseOptions({}, o, error));
    EXPECT_EQ(o.host, "127.0.0.1");
    EXPECT_EQ(o.port, 8080);
    EXPECT_TRUE(o.db.empty());
    ASSERT_TRUE(scores::parseOptions(
        {"--listen", "[::1]:0", "--db=sqlite:x.db", "--site", "web", "--workers", "3", "--rate=0"},
        o, error));
    EXPECT_EQ(o.host, "::1");
    EXPECT_EQ(o.port, 0);
    EXPECT_EQ(o.db, "sqlite:x.db");
    EXPECT_EQ(o.site, "web");
    EXPECT_EQ(o.workers, 3);
    EXPECT_EQ(o.rate, 0);
    EXPECT_EQ(o.threads, 128);
    EXPECT_TRUE(o.trustProxy.empty());
    ASSERT_TRUE(scores::parseOptions({"--threads", "16", "--per-client=4", "--trust-proxy",
                                      "127.0.0.1,10.0.0.0/8", "--trust-proxy=::1"},
                                     o, error));
    EXPECT_EQ(o.threads, 16);
    EXPECT_EQ(o.perClient, 4);
    EXPECT_EQ(o.trustProxy, (std::vector<std::string>{"127.0.0.1", "10.0.0.0/8", "::1"}));
    const std::vector<std::pair<std::vector<std::string>, std::string>> bad = {
        {{"--listen", "8080"}, "bad value '8080' for --listen"},
        {{"--listen", "h:70000"}, "bad value 'h:70000' for --listen"},
        {{"--queue", "0"}, "bad value '0' for --queue"},
        {{"--db"}, "--db needs a value"},
        {{"--port", "1"}, "unknown argument '--port'"},
        {{"--threads", "1"}, "bad value '1' for --threads"},
        {{"--trust-proxy", "10.0.0.0/8,"}, "bad value '10.0.0.0/8,' for --trust-proxy"},
        {{"--trust-proxy", "proxy.example"}, "bad value 'proxy.example' for --trust-proxy"},
    };
    for (const auto& [args, message] : bad) {
        scores::Options x;
        EXPECT_FALSE(scores::parseOptions(args, x, error));
        EXPECT_EQ(error, message);
    }
    EXPECT_THROW(scores::openStore("mysql://x"), scores::StoreError);
    EXPECT_THROW(scores::openStore("sqlite:"), scores::StoreError);
}

// Each review rule at its edge: a game of 12 points, each answered after the frames given.
TEST(Figures, EachRuleHoldsAtItsThresholdAndNotBefore) {
    auto answeredAfter = [](const std::vector<long>& delays) {
        scores::GameInputs in;
        for (std::size_t i = 0; i < delays.size(); ++i) {
            const long at = 100 + 120 * static_cast<long>(i);
            in.pointFrames.push_back(at);
            in.presses.push_back({at + delays[i], 10.0f * static_cast<float>(i), 5, true});
        }
        in.frames = 100 + 120 * static_cast<long>(delays.size());
        return in;
    };
    struct Case {
        std::string what;
        std::vector<long> delays;  // frames from each new colour to its answer
        std::string held;          // part of the reason; empty: ranked
    };
    const std::vector<Case> cases = {
        {"a person: 13 to 20 frames", {13, 15, 17, 19, 20, 14, 16, 18, 13, 17, 19, 15}, ""},
        {"every answer in two frames", {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2}, "every one"},
        {"two answers, each in a frame", {1, 1}, "every one"},
        {"one answer, in a frame", {1}, ""},
        {"median 133 ms", {6, 7, 8, 9, 6, 7, 8, 9, 6, 7, 8, 9}, "median"},
        {"median 150 ms", {7, 8, 9, 10, 11, 8, 9, 10, 7, 9, 12, 9}, ""},
        {"steady: every answer at 250 ms",
         {15, 15, 15, 15, 15, 15, 15, 15, 15, 15, 16, 15},
         "vary by"},
        {"a third under 100 ms", {3, 4, 5, 3, 20, 22, 24, 26, 20, 22, 24, 26}, "within 100 ms"},
    };
    for (const Case& c : cases) {
        const scores::Figures f = scores::figures(answeredAfter(c.delays));
        EXPECT_EQ(f.answers, static_cast<int>(c.delays.size())) << c.what;
        const std::string why = scores::review(f);
        if (c.held.empty()) {
            EXPECT_EQ(why, "") << c.what << ": " << scores::figuresJson(f);
        } else {
            EXPECT_NE(why.find(c.held), std::string::npos) << c.what << ": " << why;
        }
    }
    // 16 presses in a second are a person's; 17 are not.
    for (const int n : {16, 17}) {
        scores::GameInputs in;
        for (int i = 0; i < n; ++i) in.presses.push_back({200 + i * 3, 0, 0, false});
        in.frames = 600;
        EXPECT_EQ(scores::review(scores::figures(in)).empty(), n == 16) << n;
    }
    // A press before a colour or after the next one answers nothing.
    scores::GameInputs late;
    late.pointFrames = {100, 200};
    late.presses = {{90, 0, 0, true}, {100, 0, 0, true}, {230, 0, 0, true}};
    late.frames = 300;
    EXPECT_EQ(scores::figures(late).answers, 1);
}

}  // namespace
