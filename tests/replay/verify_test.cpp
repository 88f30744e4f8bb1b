// The score server's proof: genuine games (the built-in player in both modes, a scripted game)
// verify to exactly the score the game saved; every kind of forgery is refused with one line;
// verifications on many threads at once agree with one on its own.
#include "replay/verify.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/rules_version.h"
#include "tests/replay/game_runs.h"
#include "tests/support/scenario.h"

namespace {

using replaytest::GameDef;
using replaytest::Played;

// One lost game per mode and a scripted one, played once for all the tests here.
const Played& mode0Game() {
    static const Played p = replaytest::play(GameDef{});
    return p;
}
const Played& mode1Game() {
    static const Played p = [] {
        GameDef def;
        def.playerMode = 1;  // it loses a first game at once to switch modes; the second counts
        def.playerUntil = 2500;
        // Past the first loss (mode 0), up to the second (mode 1).
        def.untilLoss = false;
        def.frames = 5000;
        return replaytest::play(def);
    }();
    return p;
}
// Leaves the title, taps a few turns, then lets the ball fall.
const Played& scriptedGame() {
    static const Played p = [] {
        GameDef def;
        def.playerMode = -1;
        def.script = "30 tap 375 667\n80 tap 375 667\n95 tap 375 667\n";
        return replaytest::play(def);
    }();
    return p;
}

std::string replaced(std::string text, const std::string& pattern, const std::string& with) {
    return std::regex_replace(text, std::regex(pattern), with,
                              std::regex_constants::format_first_only);
}

// `text` cut at `frames`, as a recording taken then would be: the events before it, its frame
// count, and no claim of a lost game.
std::string cutAt(const std::string& text, long frames) {
    std::istringstream in(text);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("#replay frames", 0) == 0 || line.rfind("#replay game", 0) == 0) continue;
        if (line[0] != '#' && std::stol(line) >= frames) continue;
        out += line + "\n";
    }
    return out + "#replay frames " + std::to_string(frames) + "\n";
}

// Hands out the tickets it was given, one a game, then none.
class GivenTickets : public app::TicketSource {
public:
    explicit GivenTickets(std::vector<app::HostTicket> tickets) : tickets_(std::move(tickets)) {}
    std::optional<app::HostTicket> takeTicket() override {
        ++asked;
        if (tickets_.empty()) return std::nullopt;
        app::HostTicket t = tickets_.front();
        tickets_.erase(tickets_.begin());
        return t;
    }
    int asked = 0;

private:
    std::vector<app::HostTicket> tickets_;
};

// A game that takes its host's ticket plays from the ticket's seed and its replay names the
// ticket, which the verifier reads back; a game that finds none plays as it would with no host.
TEST(Verify, AGameUnderAHostsTicketPlaysFromItsSeedAndItsReplayNamesIt) {
    const std::string token = "0123456789abcdef0123456789abcdef";
    GivenTickets one({{token, 987654321u, ""}});
    GameDef def;
    def.tickets = &one;
    const Played ticketed = replaytest::play(def);
    EXPECT_EQ(one.asked, 1);
    ASSERT_EQ(ticketed.lostGames.size(), 1u);
    const std::string& replay = ticketed.lostGames[0];
    EXPECT_NE(replay.find("#replay seed 987654321\n"), std::string::npos);
    EXPECT_NE(replay.find("#replay ticket " + token + "\n"), std::string::npos);
    const replay::Verdict v = replay::verify(replay);
    ASSERT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.ticket, token);
    EXPECT_EQ(v.seed, 987654321u);
    EXPECT_FALSE(v.pointFrames.empty());
    EXPECT_GE(v.presses.size(), v.pointFrames.size());

    GivenTickets none({});
    def.tickets = &none;
    const Played own = replaytest::play(def);
    EXPECT_EQ(none.asked, 1);
    ASSERT_EQ(own.lostGames.size(), 1u);
    EXPECT_EQ(own.lostGames[0], mode0Game().lostGames[0]);
    EXPECT_EQ(own.lostGames[0].find("#replay ticket"), std::string::npos);
}

TEST(Verify, AcceptsGenuineGamesWithExactlyTheScoreTheGameSaved) {
    struct Case {
        const char* what;
        const Played& game;
        int mode;
        int savedScore;
    };
    const std::vector<Case> cases = {
        {"built-in player, mode 0", mode0Game(), 0, mode0Game().highScore},
        {"built-in player, mode 1", mode1Game(), 1, mode1Game().highScoreTwo},
        {"scripted", scriptedGame(), 0, scriptedGame().highScore},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.game.lastLostGame.empty()) << "the game was never lost";
        const replay::Verdict v = replay::verify(c.game.lastLostGame);
        EXPECT_TRUE(v.accepted) << v.reason;
        EXPECT_EQ(v.reason, "");
        EXPECT_EQ(v.mode, c.mode);
        EXPECT_EQ(v.score, c.savedScore);
        EXPECT_GT(v.frames, 0);
    }
    // The built-in player's game is a real one: a score of some tens.
    EXPECT_GT(mode0Game().highScore, 10);
    EXPECT_GT(mode1Game().highScoreTwo, 10);
}

TEST(Verify, RefusesEveryForgeryWithOneLineNamingWhy) {
    const std::string genuine = mode0Game().lastLostGame;
    const std::string frames = std::regex_replace(genuine, std::regex(R"(#replay frames (\d+))"),
                                                  "$1", std::regex_constants::format_no_copy);
    ASSERT_FALSE(frames.empty());
    const long end = std::stol(frames);
    struct Case {
        const char* what;
        std::string text;
        replay::VerifyLimits limits;
        std::string reasonStart;
    };
    const std::vector<Case> cases = {
        {"another rules version",
         replaced(genuine, "#replay rules \\d+",
                  "#replay rules " + std::to_string(kRulesVersion + 1)),
         {},
         "recorded under rules version " + std::to_string(kRulesVersion + 1) +
             "; this build plays rules version " + std::to_string(kRulesVersion)},
        {"garbage", "GET / HTTP/1.1\r\nHost: x\r\n", {}, "replay:1: \"GET\" is not a frame number"},
        {"no header", "30 tap 375 667\n", {}, "not a replay"},
        {"empty", "", {}, "not a replay"},
        {"an edited score",
         replaced(genuine, "#replay game 0 \\d+", "#replay game 0 99999"),
         {},
         "edited: it says mode 0 score 99999, it plays to mode 0 score"},
        {"another mode claimed",
         replaced(genuine, "#replay game 0", "#replay game 1"),
         {},
         "edited: it says mode 1"},
        {"an edited seed",
         replaced(genuine, "#replay seed \\d+", "#replay seed 12"),
         {},
         "edited: it says mode 0 score"},
        {"an edited screen",
         replaced(genuine, "#replay pixels \\d+ \\d+", "#replay pixels 900 1334"),
         {},
         "edited: its pixels 900x1334 give a visible area of 900x1334, not the 750x1334 it says"},
        {"an event beyond its end",
         genuine + std::to_string(end + 5) + " tap 1 2\n",
         {},
         "edited: an event at frame"},
        {"cut short before the loss",
         cutAt(genuine, 2000),
         {},
         "cut short: the replay ends during a game"},
        {"a whole run's recording", mode0Game().recording, {}, "not the replay of one game"},
        {"a free life named by a fresh game",
         replaced(genuine, "#replay frames", "#replay continues 0 5 77\n#replay frames"),
         {},
         "it names a game it continues, but starts a fresh game"},
        {"a free life with no game it continues",
         replaced(genuine, "\"REWARD_USED\":false", "\"REWARD_USED\":true"),
         {},
         "it starts on a free life but names no lost game it continues"},
        {"a member the game state does not have",
         replaced(genuine, "\"TOUCH_LOCK\"", "\"LIVES\":9,\"TOUCH_LOCK\""),
         {},
         "#replay start: the game state has no member LIVES"},
        {"a file written",
         replaced(genuine, "#replay frames", "5 dump /tmp/x.json\n#replay frames"),
         {},
         "line "},
        {"over the size limit",
         genuine,
         {genuine.size() - 1, 30L * 60 * 60},
         "the replay is " + std::to_string(genuine.size()) + " bytes; at most " +
             std::to_string(genuine.size() - 1) + " are taken"},
        {"over the length limit",
         genuine,
         {256 * 1024, end - 1},
         "the replay runs " + std::to_string(end) + " frames; at most " + std::to_string(end - 1) +
             " are taken"},
        {"control characters stay on one line",
         "1 tap\x1b[2J 1 2\n",
         {},
         "replay:1: a control byte \\x1b at byte 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const replay::Verdict v = replay::verify(c.text, c.limits);
        EXPECT_FALSE(v.accepted);
        EXPECT_EQ(v.reason.rfind(c.reasonStart, 0), 0u) << v.reason;
        EXPECT_EQ(v.reason.find('\n'), std::string::npos);
        EXPECT_EQ(v.reason.find('\x1b'), std::string::npos);
        EXPECT_EQ(v.mode, -1);
        EXPECT_EQ(v.score, 0);
    }
    // The run with its claim removed is still the genuine game: the claim is checked, not needed.
    const replay::Verdict unclaimed = replay::verify(replaced(genuine, "#replay game.*\n", ""));
    EXPECT_TRUE(unclaimed.accepted) << unclaimed.reason;
    EXPECT_EQ(unclaimed.score, mode0Game().highScore);
}

TEST(Verify, ManyThreadsAtOnceAgreeWithOneAlone) {
    const std::vector<std::string> replays = {mode0Game().lastLostGame, mode1Game().lastLostGame,
                                              scriptedGame().lastLostGame};
    std::vector<replay::Verdict> alone;
    for (const std::string& r : replays) alone.push_back(replay::verify(r));
    constexpr int kThreads = 6;
    std::vector<std::vector<replay::Verdict>> seen(kThreads);
    std::vector<std::thread> pool;
    for (int t = 0; t < kThreads; ++t) {
        pool.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                for (std::size_t i = 0; i < replays.size(); ++i) {
                    seen[static_cast<std::size_t>(t)].push_back(replay::verify(
                        replays[(i + static_cast<std::size_t>(t)) % replays.size()]));
                }
            }
        });
    }
    for (std::thread& th : pool) th.join();
    for (int t = 0; t < kThreads; ++t) {
        for (std::size_t k = 0; k < seen[static_cast<std::size_t>(t)].size(); ++k) {
            const replay::Verdict& v = seen[static_cast<std::size_t>(t)][k];
            const replay::Verdict& a =
                alone[(k % replays.size() + static_cast<std::size_t>(t)) % replays.size()];
            EXPECT_EQ(v.accepted, a.accepted);
            EXPECT_EQ(v.mode, a.mode);
            EXPECT_EQ(v.score, a.score);
            EXPECT_EQ(v.frames, a.frames);
        }
    }
}

TEST(Verify, AFreeLifeChainVerifiesGameByGameAndOnlyInItsOrder) {
    const Played& chain = replaytest::freeLifeChain();
    ASSERT_EQ(chain.lostGames.size(), 2u);
    const std::string& first = chain.lostGames[0];
    const std::string& second = chain.lostGames[1];
    EXPECT_EQ(first.find("#replay continues"), std::string::npos);
    EXPECT_NE(second.find("#replay continues 0 "), std::string::npos) << second;

    const replay::Verdict one = replay::verify(first);
    ASSERT_TRUE(one.accepted) << one.reason;
    const replay::Verdict two = replay::verify(second);
    ASSERT_TRUE(two.accepted) << two.reason;
    ASSERT_TRUE(two.continues.has_value());
    EXPECT_EQ(two.continues->mode, one.mode);
    EXPECT_EQ(two.continues->score, one.score);
    EXPECT_EQ(two.continues->seed, one.seed);
    EXPECT_GT(two.score, one.score) << "the second game went on from the first's score";
    EXPECT_EQ(chain.highScore, two.score);

    const replay::Verdict whole = replay::verifyChain({first, second});
    EXPECT_TRUE(whole.accepted) << whole.reason;
    EXPECT_EQ(whole.score, two.score);
    struct Case {
        const char* what;
        std::vector<std::string> replays;
        std::string reasonStart;
    };
    const std::vector<Case> cases = {
        {"the continued game alone",
         {second},
         "game 1: it continues a game the chain does not hold"},
        {"a fresh game after the first", {first, first}, "game 2: it does not continue"},
        {"the order swapped", {second, first}, "game 1: it continues a game the chain"},
        {"a free life carried to the other mode",
         {first, replaced(second, "\"GAME_STATE\":0", "\"GAME_STATE\":1")},
         "game 2: a free life carried to another mode: it continues a mode-0 game in mode 1"},
        {"a free life on another score",
         {first, replaced(second, "#replay continues 0 \\d+", "#replay continues 0 999")},
         "game 2: edited: it continues a game of score 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const replay::Verdict v = replay::verifyChain(c.replays);
        EXPECT_FALSE(v.accepted);
        EXPECT_EQ(v.reason.rfind(c.reasonStart, 0), 0u) << v.reason;
    }
}

TEST(Verify, AGameOnAFreeLifeLeavesNothingToTheNextVerification) {
    const Played& chain = replaytest::freeLifeChain();
    ASSERT_EQ(chain.lostGames.size(), 2u);
    const replay::Verdict freshAlone = replay::verify(chain.lostGames[0]);
    ASSERT_TRUE(freshAlone.accepted) << freshAlone.reason;
    // On the same thread, right after a game that started on a free life: the next one starts
    // from its own header, never from what the last verification left.
    for (int round = 0; round < 2; ++round) {
        const replay::Verdict continued = replay::verify(chain.lostGames[1]);
        ASSERT_TRUE(continued.accepted) << continued.reason;
        const replay::Verdict fresh = replay::verify(chain.lostGames[0]);
        EXPECT_TRUE(fresh.accepted) << fresh.reason;
        EXPECT_EQ(fresh.mode, freshAlone.mode);
        EXPECT_EQ(fresh.score, freshAlone.score);
        EXPECT_EQ(fresh.frames, freshAlone.frames);
    }
}

}  // namespace
