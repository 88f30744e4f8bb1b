// Each game its own: a session of several games writes one replay per lost game
// (--record-games), each holding only its own game from the frame its play scene was built, each
// replaying to its own score through the game and through the verifier; and a replay that breaks
// a rule is refused by --replay exactly as by the verifier.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "replay/verify.h"
#include "tests/support/scenario.h"

namespace {

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Leaves the title, lets three games be lost, each left by TRY AGAIN (the focus key, then
// Enter) with a few turns of its own.
constexpr const char* kThreeGames =
    "10 tap 375 667\n"
    "300 key tab\n301 key enter\n320 tap 375 667\n"
    "600 key tab\n601 key enter\n620 tap 101 667\n630 tap 601 667\n";

struct Session {
    scenario::Result run;
    std::vector<std::string> replays;  // game-1.replay, game-2.replay, ...
};

const Session& threeGames() {
    static const Session s = [] {
        Session out;
        scenario::RunDef def;
        def.seed = 5;
        def.script = kThreeGames;
        def.frames = 900;
        static scenario::TempFolder folder;
        def.extraArgs = {"--record-games", folder.file("games")};
        out.run = scenario::run(def);
        for (int n = 1;; ++n) {
            std::ifstream in(folder.file("games/game-" + std::to_string(n) + ".replay"));
            if (!in) break;
            out.replays.push_back(
                scenario::readFile(folder.file("games/game-" + std::to_string(n) + ".replay")));
        }
        return out;
    }();
    return s;
}

// The lines of `text` that are input events (not "#" lines).
std::vector<std::string> eventLines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] != '#') out.push_back(line);
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return out;
}

TEST(OneGame, ASessionWritesEachLostGameAsAReplayOfItsOwnThatPlaysToItsScore) {
    const Session& s = threeGames();
    ASSERT_EQ(s.run.exitCode, 0) << s.run.stderrText;
    std::vector<nlohmann::json> started;
    std::vector<nlohmann::json> lost;
    for (const nlohmann::json& e : s.run.events("game")) {
        if (e["kind"] == "started") started.push_back(e);
        if (e["kind"] == "lost") lost.push_back(e);
    }
    ASSERT_EQ(lost.size(), 3u);
    ASSERT_EQ(s.replays.size(), 3u);
    // The inputs each game holds: the script's lines within its own frames, counted from its start.
    const std::vector<std::vector<std::string>> own = {
        {}, {"19 tap 375 667"}, {"19 tap 101 667", "29 tap 601 667"}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("game " + std::to_string(i + 1));
        const std::string& replay = s.replays[i];
        const int begin = started[i]["frame"];
        const int end = lost[i]["frame"];
        EXPECT_NE(
            replay.find("#replay seed " + std::to_string(started[i]["seed"].get<long>()) + "\n"),
            std::string::npos)
            << replay;
        EXPECT_NE(replay.find("#replay start {"), std::string::npos);
        EXPECT_NE(replay.find("#replay frames " + std::to_string(end - begin + 1) + "\n"),
                  std::string::npos)
            << replay;
        EXPECT_EQ(eventLines(replay), own[i]) << replay;
        const std::string claim = "#replay game 0 " + std::to_string(lost[i]["score"].get<int>());
        EXPECT_NE(replay.find(claim + "\n"), std::string::npos) << replay;

        // The game plays it to the same loss, in its own first frames.
        scenario::TempFolder f;
        writeText(f.file("game.replay"), replay);
        scenario::RunDef def;
        def.frames = -1;
        def.extraArgs = {"--replay", f.file("game.replay")};
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        std::vector<nlohmann::json> replayedLost;
        for (const nlohmann::json& e : r.events("game")) {
            if (e["kind"] == "lost") replayedLost.push_back(e);
        }
        ASSERT_EQ(replayedLost.size(), 1u);
        EXPECT_EQ(replayedLost[0]["score"], lost[i]["score"]);
        EXPECT_EQ(replayedLost[0]["frame"], end - begin);
        const replay::Verdict v = replay::verify(replay);
        EXPECT_TRUE(v.accepted) << v.reason;
        EXPECT_EQ(v.score, lost[i]["score"].get<int>());
        EXPECT_EQ(v.seed, started[i]["seed"].get<std::uint32_t>());
    }
    // Each game its own seed.
    EXPECT_NE(started[0]["seed"], started[1]["seed"]);
    EXPECT_NE(started[1]["seed"], started[2]["seed"]);
}

TEST(OneGame, TheSameSeedPlaysTheSameGamesAndAnotherOthers) {
    scenario::RunDef def;
    def.seed = 5;
    def.script = kThreeGames;
    def.frames = 900;
    const scenario::Result again = scenario::run(def);
    EXPECT_EQ(again.events("game"), threeGames().run.events("game"));
    def.seed = 6;
    const scenario::Result other = scenario::run(def);
    EXPECT_NE(other.events("game"), threeGames().run.events("game"));
}

// `text` with the first line starting `prefix` replaced by `with` (dropped when `with` is empty).
std::string withLine(const std::string& text, const std::string& prefix, const std::string& with) {
    const std::size_t at = text.rfind("\n" + prefix) + 1;
    const std::size_t end = text.find('\n', at) + 1;
    return text.substr(0, at) + with + text.substr(end);
}

TEST(OneGame, ABrokenReplayIsRefusedByTheGameExactlyAsByTheVerifier) {
    ASSERT_EQ(threeGames().replays.size(), 3u);
    const std::string genuine = threeGames().replays[1];
    const std::size_t framesAt = genuine.rfind("#replay frames ");
    const std::string frames =
        genuine.substr(framesAt, genuine.find('\n', framesAt) + 1 - framesAt);
    struct Case {
        const char* what;
        std::string text;
        const char* reasonStart;
    };
    const std::vector<Case> cases = {
        {"rules version 1", withLine(genuine, "#replay rules", "#replay rules 1\n"),
         "recorded under rules version 1; this build plays rules version 2"},
        {"no seed", withLine(genuine, "#replay seed", ""), "the replay's header lacks its seed"},
        {"no pixels", withLine(genuine, "#replay pixels", ""),
         "the replay's header lacks its pixels"},
        {"a size its pixels do not give",
         withLine(genuine, "#replay size", "#replay size 751 1334\n"),
         "edited: its pixels 750x1334 give a visible area of 750x1334, not the 751x1334"},
        {"an event past its end", withLine(genuine, "#replay frames", "40 tap 1 1\n" + frames),
         "edited: an event at frame 40 lies beyond the replay's end"},
        {"cut before its frames line", genuine.substr(0, genuine.rfind("#replay frames")),
         "cut short: it has no \"#replay frames\" line"},
        {"a billion frames", withLine(genuine, "#replay frames", "#replay frames 999999999\n"),
         "the replay runs 999999999 frames; at most 108000 are taken"},
        {"a dump", withLine(genuine, "#replay frames", "3 dump /tmp/evil.json\n" + frames),
         "line "},
        {"a screenshot",
         withLine(genuine, "#replay frames", "3 screenshot /tmp/evil.png\n" + frames), "line "},
        {"a NUL in a header word",
         withLine(genuine, "#replay seed", std::string("#replay se\0ed 1\n", 16)),
         ":2: a control byte \\x00"},
        {"a free life carried over",
         withLine(genuine, "#replay frames", "#replay continues 1 3 9\n" + frames),
         "it names a game it continues, but starts a fresh game"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const replay::Verdict v = replay::verify(c.text);
        EXPECT_FALSE(v.accepted);
        EXPECT_NE(v.reason.find(c.reasonStart), std::string::npos) << v.reason;
        scenario::TempFolder f;
        writeText(f.file("bad.replay"), c.text);
        scenario::RunDef def;
        def.frames = -1;
        def.extraArgs = {"--replay", f.file("bad.replay"), "--dump", f.file("dump.json")};
        const scenario::Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.trace.empty()) << "nothing plays";
        // One line (and the usage hint), saying what the verifier says.
        const std::string first = r.stderrText.substr(0, r.stderrText.find('\n'));
        std::string reason = v.reason;
        if (reason.rfind("replay:", 0) == 0) reason = reason.substr(reason.find(':') + 1);
        EXPECT_NE(first.find(reason), std::string::npos) << first << "\nverifier: " << v.reason;
        EXPECT_EQ(r.stderrText.find("\ntiltorbit:"), std::string::npos) << r.stderrText;
    }
}

TEST(OneGame, AFalseClaimIsPlayedThenSaidInOneLine) {
    const std::string genuine = threeGames().replays[0];
    const std::string claimed = withLine(genuine, "#replay game", "#replay game 0 40\n");
    const replay::Verdict v = replay::verify(claimed);
    EXPECT_FALSE(v.accepted);
    EXPECT_EQ(v.reason.rfind("edited: it says mode 0 score 40, it plays to mode 0 score", 0), 0u)
        << v.reason;
    scenario::TempFolder f;
    writeText(f.file("claim.replay"), claimed);
    scenario::RunDef def;
    def.frames = -1;
    def.extraArgs = {"--replay", f.file("claim.replay")};
    const scenario::Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_FALSE(r.events("game").empty()) << "it was played";
    // Said last, after the game's own log lines.
    const std::string said = "tiltorbit: " + f.file("claim.replay") + ": " + v.reason + "\n";
    ASSERT_GE(r.stderrText.size(), said.size()) << r.stderrText;
    EXPECT_EQ(r.stderrText.substr(r.stderrText.size() - said.size()), said) << r.stderrText;
}

}  // namespace
