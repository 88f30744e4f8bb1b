// The duplicate key from the game a replay describes: every way of writing one game gives one
// key, and every change to what the game plays gives another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/canonical.h"
#include "server/score_store.h"

namespace {

// One game, written as the game writes it: header lines, two taps of one frame (the same tap
// spelled two ways, so swapping them changes the text and not the game).
const std::string kGame =
    "#replay rules 2\n"
    "#replay seed 11\n"
    "#replay pixels 750 1334\n"
    "#replay size 750 1334\n"
    "#replay store {\"GAMESPLAYED\":1,\"HIGHSCORE\":1}\n"
    "#replay start {\"TOUCH_LOCK\":false,\"SCORE\":0,\"GAME_STATE\":0}\n"
    "19 tap 375 667\n"
    "30 tap 375 667\n"
    "30 tap 375.0 667\n"
    "#replay frames 32\n"
    "#replay game 0 1\n";

// `text` with the first `from` replaced by `to` (the test fails if `from` is not there).
std::string edit(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at == std::string::npos) return text;
    return text.substr(0, at) + to + text.substr(at + from.size());
}

TEST(CanonicalKey, EveryWritingOfOneGameIsOneKey) {
    ASSERT_FALSE(replay::canonicalReplay(kGame).empty()) << "the fixture must parse";
    const std::string key = scores::replayKey(kGame);
    struct Variant {
        const char* what;
        std::string text;
    };
    const std::vector<Variant> same = {
        {"a #replay note line", "#replay note x\n" + kGame},
        {"a comment line", edit(kGame, "19 tap", "# played by hand\n19 tap")},
        {"a comment after an event", edit(kGame, "19 tap 375 667\n", "19 tap 375 667 # go\n")},
        {"a moved header line", edit(kGame, "#replay seed 11\n", "") + "#replay seed 11\n"},
        {"the size line dropped", edit(kGame, "#replay size 750 1334\n", "")},
        {"the store line dropped",
         edit(kGame, "#replay store {\"GAMESPLAYED\":1,\"HIGHSCORE\":1}\n", "")},
        {"375.0 for 375", edit(kGame, "19 tap 375 667", "19 tap 375.0 667")},
        {"3.75e2 for 375", edit(kGame, "19 tap 375 667", "19 tap 3.75e2 667")},
        {"030 for 30", edit(kGame, "30 tap 375 667", "030 tap 375 667")},
        {"id=0 written", edit(kGame, "19 tap 375 667", "19 tap 375 667 id=0")},
        {"seed 011", edit(kGame, "#replay seed 11", "#replay seed 011")},
        {"frames 032", edit(kGame, "#replay frames 32", "#replay frames 032")},
        {"two lines of one frame swapped (one tap spelled two ways)",
         edit(kGame, "30 tap 375 667\n30 tap 375.0 667\n", "30 tap 375.0 667\n30 tap 375 667\n")},
        {"an event line out of frame order",
         edit(kGame, "19 tap 375 667\n", "") + "19 tap 375 667\n"},
        {"a tap as a down and an up",
         edit(kGame, "19 tap 375 667", "19 down 375 667\n19 up 375 667")},
        {"CR LF line ends",
         [] {
             std::string t;
             for (char c : kGame) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
             return t;
         }()},
        {"runs of blanks", edit(kGame, "19 tap 375 667", "  19\ttap   375  667 ")},
        {"a byte order mark", "\xEF\xBB\xBF" + kGame},
        {"the start's members reordered",
         edit(kGame, "{\"TOUCH_LOCK\":false,\"SCORE\":0,\"GAME_STATE\":0}",
              "{ \"GAME_STATE\": 0, \"SCORE\": 0, \"TOUCH_LOCK\": false }")},
    };
    EXPECT_EQ(same.size(), 19u);
    for (const Variant& v : same) {
        EXPECT_FALSE(replay::canonicalReplay(v.text).empty()) << v.what << ": does not parse";
        EXPECT_EQ(scores::replayKey(v.text), key) << v.what;
    }
    const std::vector<Variant> other = {
        {"another seed", edit(kGame, "#replay seed 11", "#replay seed 12")},
        {"a tap one unit away", edit(kGame, "19 tap 375 667", "19 tap 376 667")},
        {"a tap a frame later", edit(kGame, "19 tap 375 667", "20 tap 375 667")},
        {"two different events of one frame swapped (an up before its down)",
         edit(kGame, "19 tap 375 667", "19 up 375 667\n19 down 375 667")},
        {"another touch id", edit(kGame, "19 tap 375 667", "19 tap 375 667 id=1")},
        {"another start", edit(kGame, "\"SCORE\":0", "\"SCORE\":1")},
        {"another screen",
         edit(edit(kGame, "pixels 750 1334", "pixels 751 1334"), "size 750", "size 751")},
        {"another length", edit(kGame, "#replay frames 32", "#replay frames 33")},
        {"another claim", edit(kGame, "#replay game 0 1", "#replay game 0 2")},
        {"a tap more", kGame + "31 tap 375 667\n"},
    };
    for (const Variant& v : other) EXPECT_NE(scores::replayKey(v.text), key) << v.what;
}

TEST(CanonicalKey, TextThatIsNoReplayIsKeyedByItsLines) {
    // The fake replays of the tests, and anything the verifier refuses, are not scripts.
    EXPECT_TRUE(replay::canonicalReplay("fake mode=0 score=3 frames=9 a").empty());
    EXPECT_EQ(scores::replayKey("fake mode=0 score=3 frames=9 a"),
              scores::replayKey("  fake mode=0  score=3 frames=9 a  # x\r\n"));
    EXPECT_NE(scores::replayKey("fake mode=0 score=3 frames=9 a"),
              scores::replayKey("fake mode=0 score=3 frames=9 b"));
}

}  // namespace
