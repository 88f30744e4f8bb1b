#include "runner/script.h"

#include <gtest/gtest.h>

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
    ASSERT_EQ(script.events().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.events()[i].frame, expected[i].frame);
        EXPECT_EQ(script.events()[i].line, expected[i].line);
        EXPECT_EQ(script.events()[i].kind, expected[i].kind);
    }
    EXPECT_EQ(script.events()[1].x, 100.0f);
    EXPECT_EQ(script.events()[4].y, -20.5f);
    EXPECT_EQ(script.events()[3].file, "out/d.json");
}

TEST(Script, TurnsEachFramesCommandsIntoInputEvents) {
    Script script;
    std::string error;
    ASSERT_TRUE(
        script.parse("3 key\n2 tap 10 20\n2 background\n2 dump d.json\n5 foreground\n"
                     "6 down 1 2\n6 up 3 4\n",
                     "s", error));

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
    EXPECT_EQ(tap[0].position, (engine::Vec2{10, 20}));
    EXPECT_EQ(tap[1].position, (engine::Vec2{10, 20}));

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
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_TRUE(script.events().empty());
    }
}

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

    EXPECT_FALSE(script.load(dir.file("missing.txt"), error));
    EXPECT_EQ(error.rfind(dir.file("missing.txt") + ": cannot read the script", 0), 0u) << error;

    // A folder opens and reads as nothing: it must not pass for an empty script.
    EXPECT_FALSE(script.load(dir.path(), error));
    EXPECT_EQ(error, dir.path() + ": is a folder, not a file");
}

}  // namespace
