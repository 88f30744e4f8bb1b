#include "runner/script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "engine/input_names.h"
#include "engine/services/store.h"
#include "runner/recorder.h"
#include "tests/services/temp_dir.h"

using runner::Script;
using runner::ScriptEvent;
using Kind = runner::ScriptEvent::Kind;
using Type = engine::InputEvent::Type;

namespace {

TEST(Script, ReadsEveryCommandInFrameOrder) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        script.parse("# a comment line\n"
                     "\n"
                     "30 tap 375 -20.5   # trailing comment\n"
                     "  10   down 1e2 2\n"
                     "10 up 101 3\n"
                     "40 key\n"
                     "50 background\n"
                     "60 foreground\n"
                     "10 dump out/d.json\n"
                     "0 screenshot shot.png\n",
                     "s.txt", error))
        << error;

    struct Expected {
        int frame;
        int line;
        Kind kind;
    };
    const std::vector<Expected> expected = {{0, 10, Kind::Screenshot}, {10, 4, Kind::Down},
                                            {10, 5, Kind::Up},         {10, 9, Kind::Dump},
                                            {30, 3, Kind::Tap},        {40, 6, Kind::Key},
                                            {50, 7, Kind::Background}, {60, 8, Kind::Foreground}};
    // Stops the test on a mismatch, since the loop below indexes the events by the expected count.
    ASSERT_EQ(script.events().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.events()[i].frame, expected[i].frame);
        EXPECT_EQ(script.events()[i].line, expected[i].line);
        EXPECT_EQ(script.events()[i].kind, expected[i].kind);
    }
    // Index 1 is the down command, whose X was written as 1e2; index 4 is the tap, whose negative
    // Y is followed by a trailing comment.
    EXPECT_EQ(script.events()[1].x, 100.0f);
    EXPECT_EQ(script.events()[4].y, -20.5f);
    EXPECT_EQ(script.events()[3].file, "out/d.json");
}

// A command maps to zero, one or two input events: tap gives a touch down and a touch up, key
// gives a key up, and dump gives none because it asks for an output instead.
TEST(Script, TurnsEachFramesCommandsIntoInputEvents) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        script.parse("3 key\n2 tap 10 20\n2 background\n2 dump d.json\n5 foreground\n"
                     "6 down 1 2\n6 up 3 4\n",
                     "s", error));

    // Starts from a fresh vector on each call, because inputAt adds to whatever the vector already
    // holds.
    auto typesAt = [&](int frame) {
        std::vector<engine::InputEvent> in;
        script.inputAt(frame, in);
        std::vector<Type> types;
        for (const auto& e : in) types.push_back(e.type);
        return types;
    };
    EXPECT_TRUE(typesAt(0).empty());
    EXPECT_EQ(typesAt(2), (std::vector<Type>{Type::TouchDown, Type::TouchUp, Type::Background}));
    EXPECT_EQ(typesAt(3), std::vector<Type>{Type::KeyUp});
    EXPECT_EQ(typesAt(5), std::vector<Type>{Type::Foreground});
    EXPECT_EQ(typesAt(6), (std::vector<Type>{Type::TouchDown, Type::TouchUp}));

    std::vector<engine::InputEvent> tap;
    script.inputAt(2, tap);
    // Both halves of the tap carry its one position.
    EXPECT_EQ(tap[0].position, (engine::Vec2{10, 20}));
    EXPECT_EQ(tap[1].position, (engine::Vec2{10, 20}));

    // The dump of frame 2 is found here and not among the input events; frame 3 holds only a key,
    // so it has no output.
    ASSERT_EQ(script.outputsAt(2).size(), 1u);
    EXPECT_EQ(script.outputsAt(2)[0].file, "d.json");
    EXPECT_TRUE(script.outputsAt(3).empty());
}

TEST(Script, RefusesAMalformedLineNamingFileLineAndProblem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"tap 1 2", "s.txt:2: \"tap\" is not a frame number"},
        {"-1 key", "s.txt:2: \"-1\" is not a frame number"},
        {"1.5 key", "s.txt:2: \"1.5\" is not a frame number"},
        // Numbers that are well formed but too large say so, and give the range.
        {"9999999999 key", "s.txt:2: \"9999999999\" is out of range (frames 0 to 999999999)"},
        {"99999999999999999999 key",
         "s.txt:2: \"99999999999999999999\" is out of range (frames 0 to 999999999)"},
        {"12", "s.txt:2: a command is missing"},
        {"12 jump", "s.txt:2: unknown command \"jump\""},
        {"12 TAP 1 2", "s.txt:2: unknown command \"TAP\""},
        {"12 tap 1", "s.txt:2: tap needs X and Y"},
        {"12 down 1 2 3", "s.txt:2: down needs X and Y"},
        {"12 up x 2", "s.txt:2: X \"x\" is not a number"},
        {"12 tap 1 2px", "s.txt:2: Y \"2px\" is not a number"},
        {"12 tap nan 2", "s.txt:2: X \"nan\" is not a number"},
        {"12 tap 1 inf", "s.txt:2: Y \"inf\" is not a number"},
        {"12 tap 1e999 2", "s.txt:2: X \"1e999\" is out of range (-1e9 to 1e9 design units)"},
        {"12 tap 1 -2e9", "s.txt:2: Y \"-2e9\" is out of range (-1e9 to 1e9 design units)"},
        {"12 down 99999999999999999999 2",
         "s.txt:2: X \"99999999999999999999\" is out of range (-1e9 to 1e9 design units)"},
        {"12 key now",
         "s.txt:2: unknown key name \"now\" (expected enter, space, tab, shift+tab, up, down, "
         "left, right or back)"},
        {"12 key Enter", "s.txt:2: unknown key name \"Enter\""},
        {"12 key enter tab", "s.txt:2: key takes at most one key name (enter, space, tab"},
        {"12 background 1", "s.txt:2: background takes no arguments"},
        {"12 dump", "s.txt:2: dump needs one FILE"},
        {"12 screenshot a b", "s.txt:2: screenshot needs one FILE"},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        Script script;
        std::string error;
        // A good line first and after: the bad one is still refused, the whole script with it.
        EXPECT_FALSE(script.parse("0 key\n" + line + "\n5 key\n", "s.txt", error));
        // rfind with start position 0 can match only at the very beginning, so this is a
        // starts-with test.
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        // The line before the bad one was valid, yet no event of it may remain.
        EXPECT_TRUE(script.events().empty());
    }
}

// load reports errors under the path it was given, with a line number for a malformed line and
// without one when the file itself is the problem.
TEST(Script, LoadsAFileAndRefusesAnUnreadableOneOrAFolder) {
    TempDir dir;
    writeFile(dir.file("ok.txt"), "1 tap 2 3\r\n");  // a Windows line end is only white space
    writeFile(dir.file("bad.txt"), "# fine\n1 tap\n");
    Script script;
    std::string error;
    EXPECT_TRUE(script.load(dir.file("ok.txt"), error)) << error;
    EXPECT_EQ(script.events().size(), 1u);

    EXPECT_FALSE(script.load(dir.file("bad.txt"), error));
    EXPECT_EQ(error.rfind(dir.file("bad.txt") + ":2: tap needs X and Y", 0), 0u) << error;

    // error still holds the message about bad.txt here, so the next check needs load to replace
    // the text, not append to it.
    EXPECT_FALSE(script.load(dir.file("missing.txt"), error));
    EXPECT_EQ(error.rfind(dir.file("missing.txt") + ": cannot read the script", 0), 0u) << error;

    // A folder opens and reads as nothing: it must not pass for an empty script.
    EXPECT_FALSE(script.load(dir.path(), error));
    EXPECT_EQ(error, dir.path() + ": is a folder, not a file");
}

// A script is text: a control byte anywhere in a line (a comment or a header word too) is
// refused naming the line and the byte; CR LF line ends read as LF ones and a leading byte order
// mark is skipped, but lines that end in a carriage return alone are named as such.
TEST(Script, RefusesControlBytesAndNamesCarriageReturnLineEnds) {
    using namespace std::string_literals;
    const std::string kBom = "\xef\xbb\xbf";  // U+FEFF in UTF-8
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"1 key\0"s, "s.txt:2: a control byte \\x00 at byte 6; a script holds text only"},
        // A NUL in a header word does not turn the line into a comment.
        {"#replay ru\0les 1"s, "s.txt:2: a control byte \\x00 at byte 11"},
        {"#replay rules 1\0"s, "s.txt:2: a control byte \\x00 at byte 16"},
        {"# a comment \x1b[2J", "s.txt:2: a control byte \\x1b at byte 13"},
        {"1 tap 2 3\x7f", "s.txt:2: a control byte \\x7f at byte 10"},
        {"1\vkey", "s.txt:2: a control byte \\x0b at byte 2"},
        {"1 key\f", "s.txt:2: a control byte \\x0c at byte 6"},
        // Old Mac line ends: the whole file is one line with carriage returns inside.
        {"1 key\r2 key\r3 key",
         "s.txt:2: a carriage return (\\r) inside the line, at byte 6: lines that end in a "
         "carriage return alone (old Mac line ends) are not read; end them with a line feed"},
        {"1 key\r\r", "s.txt:2: a carriage return (\\r) inside the line, at byte 6"},
        // A byte order mark or bytes that are no UTF-8 after the start are words' bytes, shown
        // escaped.
        {kBom + "1 key", "s.txt:2: \"\\u{feff}1\" is not a frame number"},
        {"1 t\xff" + std::string("ap 2 3"), "s.txt:2: unknown command \"t\\xffap\""},
        {"1 tap \xc3 3", "s.txt:2: X \"\\xc3\" is not a number"},
    };
    for (const auto& [line, message] : refused) {
        SCOPED_TRACE(testing::PrintToString(line));
        Script script;
        std::string error;
        EXPECT_FALSE(script.parse("0 key\n" + line + "\n5 key\n", "s.txt", error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_TRUE(script.events().empty());
    }

    const std::vector<std::string> taken = {
        "0 key\r\n1\ttap\t2\t3\r\n",                    // CR LF line ends, tabs between words
        kBom + "0 key\n1 tap 2 3\n",                    // a byte order mark first
        "0 key # caf\xc3\xa9 \xe2\x82\xac\n1 tap 2 3",  // UTF-8 in a comment, no last line end
    };
    for (const std::string& text : taken) {
        SCOPED_TRACE(testing::PrintToString(text));
        Script script;
        std::string error;
        ASSERT_TRUE(script.parse(text, "s.txt", error)) << error;
        ASSERT_EQ(script.events().size(), 2u);
        EXPECT_EQ(script.events()[1].kind, Kind::Tap);
        EXPECT_EQ(script.events()[1].y, 3.0f);
    }
}

// Reading stops one byte past kMaxScriptBytes, whatever the file is: a large file, a device
// that never ends, a pipe whose writer never stops; a script of exactly the limit is read.
TEST(Script, ReadsAtMostItsLimitFromAFileADeviceOrAPipe) {
    TempDir dir;
    const std::string comment = "# " + std::string(runner::kMaxScriptBytes - 9, 'x') + "\n";
    writeFile(dir.file("limit.txt"), comment + "0 key\n");  // exactly the limit
    writeFile(dir.file("over.txt"), comment + "0 key\n\n");
    ASSERT_EQ(std::filesystem::file_size(dir.file("limit.txt")), runner::kMaxScriptBytes);
    const std::string over =
        ": longer than 16 MiB (16777216 bytes), the most a script or a replay holds";

    Script script;
    std::string error;
    EXPECT_TRUE(script.load(dir.file("limit.txt"), error)) << error;
    EXPECT_EQ(script.events().size(), 1u);
    EXPECT_FALSE(script.load(dir.file("over.txt"), error));
    EXPECT_EQ(error, dir.file("over.txt") + over);
    EXPECT_FALSE(script.parse(comment + "0 key\n\n", "r", error));
    EXPECT_EQ(error, "r" + over);

    EXPECT_FALSE(script.load("/dev/zero", error));
    EXPECT_EQ(error, "/dev/zero" + over);

    FILE* yes = ::popen("yes '0 key'", "r");
    ASSERT_NE(yes, nullptr);
    const std::string pipe = "/dev/fd/" + std::to_string(::fileno(yes));
    EXPECT_FALSE(script.load(pipe, error));
    EXPECT_EQ(error, pipe + over);
    ::pclose(yes);  // `yes` ends on its broken pipe
}

// Words such as id=3 or key=7 follow the plain arguments, and their order is free: the up command
// gives its key before its id.
TEST(Script, ReadsEveryInputTypeByNameWithItsTouchIdAndKeyCode) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        script.parse("1 quit\n2 mute\n3 symbols\n4 key key=1073742094\n"
                     "4 menukey 10 20 menu=next\n4 key back key=7\n"
                     "5 down 1 2 id=3\n5 up 1 2 key=-4 id=3\n6 tap 7 8 id=2147483647\n",
                     "s", error))
        << error;
    std::vector<engine::InputEvent> in;
    // inputAt appends, so one vector gathers the frames in order. Frame 0 has no command; frames 1
    // to 6 give ten events, two of them from the single tap.
    for (int f = 0; f <= 6; ++f) script.inputAt(f, in);
    const std::vector<Type> types = {
        Type::Quit,  Type::ToggleMute, Type::ToggleSymbols, Type::KeyUp,     Type::MenuKey,
        Type::KeyUp, Type::TouchDown,  Type::TouchUp,       Type::TouchDown, Type::TouchUp};
    ASSERT_EQ(in.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(in[i].type, types[i]) << i;
    // This key command gives a bare code and no key name.
    EXPECT_EQ(in[3].key, 1073742094);
    EXPECT_EQ(in[4].menuKey, engine::MenuKey::Next);
    EXPECT_EQ(in[4].position, (engine::Vec2{10, 20}));
    // This line names the back key and also gives key=7; the explicit code is the one that counts.
    EXPECT_EQ(in[5].key, 7);
    EXPECT_EQ(in[6].touchId, 3);
    EXPECT_EQ(in[7].key, -4);
    // The largest 32-bit int is accepted as a touch id, and both events of the tap carry it.
    EXPECT_EQ(in[8].touchId, 2147483647);
    EXPECT_EQ(in[9].touchId, 2147483647);

    // 2147483648 is one above the largest int, so it is refused, not wrapped. A name the command
    // does not take, such as colour on tap or id on dump, counts as a surplus argument and gives
    // that command's usual message.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"1 quit 1 2", "s:1: quit takes no arguments"},
        {"1 down 1 2 id=x", "s:1: down: id \"x\" is not a whole number of 32 bits"},
        {"1 key key=2147483648", "s:1: key: key \"2147483648\" is not a whole number"},
        {"1 tap 1 2 colour=3", "s:1: tap needs X and Y"},
        {"1 dump d.json id=1", "s:1: dump needs one FILE"},
        {"1 menukey 1 2 menu=jump", "s:1: menukey: menu \"jump\" is not a menu key"},
        {"1 key enter now", "s:1: key takes at most one key name"},
    };
    for (const auto& [line, message] : refused) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(script.parse(line + "\n", "s", error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

TEST(Script, ReadsAReplayHeaderThatOlderParsersTakeForComments) {
    Script script;
    std::string error;
    const std::string text =
        "#replay rules 3\n#replay seed 4294967295\n#replay pixels 1080 1920\n"
        "#replay size 751 1334\n#replay store {\"HIGHSCORE\":12,\"MUTED\":1}\n"
        "#replay later this is only a comment\n30 tap 1 2\n#replay frames 90\n"
        "#replay game 1 57\n#replay ticket 0123456789abcdef0123456789abcdef\n";
    ASSERT_TRUE(script.parse(text, "r", error)) << error;
    const runner::ReplayHeader& h = script.header();
    EXPECT_EQ(h.rules, 3);
    EXPECT_EQ(h.seed, 4294967295u);
    EXPECT_EQ(h.pixels->width, 1080.0f);
    EXPECT_EQ(h.size->width, 751.0f);
    EXPECT_EQ(*h.store, (std::map<std::string, int>{{"HIGHSCORE", 12}, {"MUTED", 1}}));
    EXPECT_EQ(h.frames, 90);
    EXPECT_EQ(h.game->mode, 1);
    EXPECT_EQ(h.game->score, 57);
    EXPECT_EQ(h.ticket, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(script.events().size(), 1u);

    // A plain script has no header.
    ASSERT_TRUE(script.parse("# just a script\n1 key\n", "s", error));
    EXPECT_FALSE(script.header().any());

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"#replay rules", "r:1: #replay rules needs"},
        {"#replay seed 4294967296", "r:1: #replay seed needs"},
        {"#replay pixels 0 1334", "r:1: #replay pixels needs a width and a height"},
        {"#replay size 10", "r:1: #replay size needs a width and a height"},
        {"#replay store [1]", "r:1: #replay store needs a JSON object of 32-bit whole numbers"},
        {"#replay store {\"A\":1.5}", "r:1: #replay store needs a JSON object"},
        {"#replay store", "r:1: #replay store needs a JSON object"},
        {"#replay frames 1\n#replay frames 2", "r:2: #replay frames is given twice"},
        {"#replay game 2 5", "r:1: #replay game needs a mode (0 or 1)"},
        {"#replay ticket 0123456789ABCDEF0123456789abcdef", "r:1: #replay ticket needs one ticket"},
        {"#replay ticket 0123456789abcdef0123456789abcde", "r:1: #replay ticket needs one ticket"},
        {"#replay ticket 0123456789abcdef0123456789abcdef0", "r:1: #replay ticket needs"},
        {"#replay ticket a b", "r:1: #replay ticket needs one ticket"},
        {"#replay pixels 16384 1",
         "r:1: #replay pixels is out of range (16384x1 pixels show 21856256 design units"},
        // Read as a store file is: nesting costs nothing, and the length has the file's bound.
        {"#replay store {\"A\":" + std::string(1000000, '['),
         "r:1: #replay store needs a JSON object"},
        {"#replay store {\"A\":" + std::string(500000, '[') + std::string(500000, ']') + "}",
         "r:1: #replay store needs a JSON object"},
        {"#replay store {" + std::string(engine::kMaxStoreBytes, ' ') + "}",
         "r:1: #replay store is longer than a store file may be (1048576 bytes)"},
    };
    for (const auto& [lines, message] : refused) {
        SCOPED_TRACE(lines);
        EXPECT_FALSE(script.parse(lines + "\n", "r", error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
    }
}

// What the recorder writes reads back as exactly the events it was given, frame by frame.
TEST(Recorder, WritesEventsThatReadBackAsTheSameEvents) {
    using engine::InputEvent;
    auto ev = [](Type type, float x, float y, int id = 0, int key = 0) {
        InputEvent e;
        e.type = type;
        e.position = {x, y};
        e.touchId = id;
        e.key = key;
        return e;
    };
    // Frame 3 differs from frame 0 in that its X moves from 0.1 to 0.2, so the pair must stay a
    // separate down and up or one position would be lost. Fractions such as 1/3 and -2.5e-7 need
    // enough digits in the text to come back equal.
    std::vector<std::pair<int, std::vector<InputEvent>>> frames = {
        {0, {ev(Type::TouchDown, 375, 667), ev(Type::TouchUp, 375, 667)}},  // one "tap"
        {3, {ev(Type::TouchDown, 0.1f, 1333.9f, 2), ev(Type::TouchUp, 0.2f, 1333.9f, 2)}},
        {4, {ev(Type::KeyUp, 0, 0, 0, 1073742094), ev(Type::Background, 0, 0)}},
        {9,
         {ev(Type::Foreground, 0, 0), ev(Type::Quit, 0, 0), ev(Type::ToggleMute, 0, 0),
          ev(Type::ToggleSymbols, 0, 0), ev(Type::TouchDown, 1.0f / 3.0f, -2.5e-7f)}},
        {12, {ev(Type::TouchUp, 123456.789f, 7, 0)}},
    };
    runner::RecordDef def;
    def.rules = 9;
    def.seed = 77;
    def.pixels = {1080, 1920};
    def.size = {751, 1334};
    def.store = {{"HIGHSCORE", 4}};
    // Menu keys keep which key they are.
    frames[3].second[0].menuKey = engine::MenuKey::Left;
    frames[4].second[0].menuKey = engine::MenuKey::Previous;
    runner::Recorder recorder(def);
    // Frames are added in rising order; those without input, such as 1 and 2, are simply not
    // added.
    for (const auto& [frame, events] : frames) recorder.add(frame, events);

    // 13 is one past the last recorded frame, 12, so no event is cut; it also becomes the frame
    // count in the header.
    const std::string text = recorder.text(13);
    // The line break before the 0 ties the match to the start of a line. The touch id is 0 and is
    // left out of the text.
    EXPECT_NE(text.find("\n0 tap 375 667\n"), std::string::npos) << text;
    Script script;
    std::string error;
    ASSERT_TRUE(script.parse(text, "rec", error)) << error;
    EXPECT_EQ(script.header().rules, 9);
    EXPECT_EQ(script.header().seed, 77u);
    EXPECT_EQ(script.header().frames, 13);
    EXPECT_EQ(script.header().pixels->height, 1920.0f);
    EXPECT_EQ(script.header().size->width, 751.0f);
    EXPECT_EQ(script.header().store->at("HIGHSCORE"), 4);
    for (const auto& [frame, events] : frames) {
        SCOPED_TRACE(frame);
        std::vector<InputEvent> back;
        script.inputAt(frame, back);
        // A recorded tap must split into its two events again or the counts differ; stopping here
        // also keeps back[i] within range.
        ASSERT_EQ(back.size(), events.size());
        for (std::size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(back[i].type, events[i].type) << engine::inputTypeName(events[i].type);
            // The zeros given above as the position of the other types carry no meaning, so they
            // are not compared.
            if (engine::inputTypeHasPosition(events[i].type)) {
                EXPECT_EQ(back[i].position, events[i].position);
            }
            EXPECT_EQ(back[i].touchId, events[i].touchId);
            EXPECT_EQ(back[i].key, events[i].key);
            if (events[i].type == Type::MenuKey) {
                EXPECT_EQ(back[i].menuKey, events[i].menuKey);
            }
        }
    }
    // Cut at a frame, the text holds only the frames before it.
    ASSERT_TRUE(script.parse(recorder.text(4), "cut", error)) << error;
    // The events of frames 4, 9 and 12 drop out, and the header's count follows the cut: 4 instead
    // of 13.
    EXPECT_EQ(script.events().back().frame, 3);
    EXPECT_EQ(script.header().frames, 4);
}

// Every input event type, numbered from 0, has a distinct name that reads back as that type.
TEST(InputNames, EveryTypeHasADistinctNameThatReadsBack) {
    std::set<std::string> names;
    // inputTypeName gives an empty string past the last type, which ends the loop. A type without
    // a name in the middle would also end it and leave the later ones unchecked; the minimum count
    // after the loop guards against that.
    for (int t = 0; *engine::inputTypeName(static_cast<Type>(t)) != '\0'; ++t) {
        const auto type = static_cast<Type>(t);
        const std::string name = engine::inputTypeName(type);
        // insert reports false when the set already holds the name, so two types that share one
        // fail here.
        EXPECT_TRUE(names.insert(name).second) << name;
        Type back{};
        EXPECT_TRUE(engine::inputTypeNamed(name, back)) << name;
        EXPECT_EQ(back, type) << name;
    }
    EXPECT_GE(names.size(), 9u);  // down up key background foreground quit mute symbols menukey
    EXPECT_TRUE(names.count("down") && names.count("menukey"));
    // The same walk over the menu keys, ended by the first empty name. It needs no set: if two
    // keys shared a name, that name could read back as only one of them, and the other would fail.
    for (int k = 0; *engine::menuKeyName(static_cast<engine::MenuKey>(k)) != '\0'; ++k) {
        const auto key = static_cast<engine::MenuKey>(k);
        engine::MenuKey back{};
        EXPECT_TRUE(engine::menuKeyNamed(engine::menuKeyName(key), back));
        EXPECT_EQ(back, key);
    }
}

}  // namespace
