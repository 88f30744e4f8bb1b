#include "runner/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

#include "engine/design.h"
#include "runner/script.h"

using runner::Options;
using runner::parseOptions;

namespace {

// Arguments as they follow the program's name, and a check that runs on the result once parsing
// has succeeded.
struct ValidCase {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
};

TEST(Options, NoFlagsLeaveEveryDefault) {
    Options o;
    std::string error;
    ASSERT_TRUE(parseOptions({}, o, error));
    EXPECT_FALSE(o.headless || o.autoplay || o.help || o.version);
    // These four can be absent, which keeps "not given" apart from a real value such as --frames=0
    // or --seed 0.
    EXPECT_FALSE(o.frames || o.store || o.seed || o.size);
    EXPECT_TRUE(o.script.empty() && o.trace.empty() && o.dump.empty() && o.host.empty());
}

TEST(Options, AcceptsEveryFlag) {
    const std::vector<ValidCase> cases = {
        {{"--headless", "--frames", "120"},
         [](const Options& o) {
             EXPECT_TRUE(o.headless);
             EXPECT_EQ(o.frames, 120);
         }},
        {{"--frames=0"}, [](const Options& o) { EXPECT_EQ(o.frames, 0); }},
        {{"--frames", "5", "--frames", "7"}, [](const Options& o) { EXPECT_EQ(o.frames, 7); }},
        {{"--script", "s.txt", "--trace", "-", "--dump", "d.json", "--screenshot", "p.png",
          "--host", "h.txt", "--assets", "/a", "--store", "st.json"},
         [](const Options& o) {
             EXPECT_EQ(o.script, "s.txt");
             EXPECT_EQ(o.trace, "-");
             EXPECT_EQ(o.dump, "d.json");
             EXPECT_EQ(o.screenshot, "p.png");
             EXPECT_EQ(o.host, "h.txt");
             EXPECT_EQ(o.assets, "/a");
             EXPECT_EQ(o.store, "st.json");
         }},
        {{"--autoplay"},
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.autoplayMode, 0);
         }},
        {{"--autoplay-mode", "1"},  // implies --autoplay
         [](const Options& o) {
             EXPECT_TRUE(o.autoplay);
             EXPECT_EQ(o.autoplayMode, 1);
         }},
        {{"--scores", "https://scores.example:8443", "--name",
          "J\xc3\xb6rg von Zw\xc3\xb6lf Zweis"},
         [](const Options& o) {  // 20 characters, two of them two bytes each
             EXPECT_EQ(o.scores, "https://scores.example:8443");
             EXPECT_EQ(o.name, "J\xc3\xb6rg von Zw\xc3\xb6lf Zweis");
         }},
        {{"--scores", "off"}, [](const Options& o) { EXPECT_EQ(o.scores, "off"); }},
        {{"--seed", "0"}, [](const Options& o) { EXPECT_EQ(o.seed, 0u); }},
        {{"--seed", "4294967295"}, [](const Options& o) { EXPECT_EQ(o.seed, 4294967295u); }},
        {{"--size", "1080x1920"},
         [](const Options& o) {
             ASSERT_TRUE(o.size);
             EXPECT_EQ(o.size->width, 1080);
             EXPECT_EQ(o.size->height, 1920);
         }},
        {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
        {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help && !o.version); }},
        {{"--headless", "-h", "--frames", "3"},
         [](const Options& o) { EXPECT_TRUE(o.help && o.headless && o.frames == 3); }},
        {{"--size", "16384x1334"},
         [](const Options& o) { EXPECT_TRUE(o.size && o.size->width == 16384); }},
        {{"--frames", "2147483647"}, [](const Options& o) { EXPECT_EQ(o.frames, 2147483647); }},
        {{"--version"}, [](const Options& o) { EXPECT_TRUE(o.version && !o.help); }},
    };
    for (const ValidCase& c : cases) {
        Options o;
        std::string error;
        SCOPED_TRACE(testing::PrintToString(c.args));
        ASSERT_TRUE(parseOptions(c.args, o, error)) << error;
        c.check(o);
    }
}

TEST(Options, RefusesWhatItDoesNotUnderstandNamingTheProblem) {
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--fast"}, "unknown flag \"--fast\""},
        {{"play"}, "unexpected argument \"play\""},
        {{"-x"}, "unexpected argument \"-x\""},
        {{"-h=1"}, "unexpected argument \"-h=1\""},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames="}, "--frames needs a value"},
        {{"--frames", "-1"}, "--frames: \"-1\" is not a non-negative whole number"},
        {{"--frames", "ten"}, "--frames: \"ten\" is not a non-negative whole number"},
        {{"--frames", "1.5"}, "--frames: \"1.5\" is not a non-negative whole number"},
        // A well-formed number too large for its flag says so and gives the range.
        {{"--frames", "2147483648"},
         "--frames: \"2147483648\" is out of range (0 to 2147483647 frames)"},
        {{"--frames", "99999999999999999999"},
         "--frames: \"99999999999999999999\" is out of range (0 to 2147483647 frames)"},
        {{"--autoplay-mode", "2"}, "--autoplay-mode: \"2\" is not a mode (0 or 1)"},
        {{"--seed", "-1"}, "--seed: \"-1\" is not a whole number from 0 to 4294967295"},
        {{"--seed", "4294967296"}, "--seed: \"4294967296\" is out of range (0 to 4294967295)"},
        {{"--seed", "99999999999999999999"},
         "--seed: \"99999999999999999999\" is out of range (0 to 4294967295)"},
        {{"--autoplay-mode", "99999999999999999999"},
         "--autoplay-mode: \"99999999999999999999\" is not a mode (0 or 1)"},
        {{"--seed", "0x10"}, "--seed: \"0x10\""},
        {{"--size", "750"}, "--size: \"750\" is not WIDTHxHEIGHT"},
        {{"--size", "0x1334"},
         "--size: \"0x1334\" is out of range (width and height each 1 to 16384 pixels)"},
        {{"--size", "750x16385"},
         "--size: \"750x16385\" is out of range (width and height each 1 to 16384 pixels)"},
        {{"--size", "99999999999999999999x1334"},
         "--size: \"99999999999999999999x1334\" is out of range (width and height each 1 to"},
        // A screen whose visible area no replay may say (wider than 16384 design units).
        {{"--size", "16384x1"},
         "--size: \"16384x1\" is out of range (16384x1 pixels show 21856256 design units "
         "across; at most 16384 (about 12 times as wide as high))"},
        {{"--size", "750x-1"}, "--size: \"750x-1\""},
        {{"--size", "x1334"}, "--size: \"x1334\""},
        {{"--size", "750x1334x2"}, "--size: \"750x1334x2\""},
        {{"--scores", "ftp://example.org"},
         "--scores: \"ftp://example.org\" is not a score server's"},
        {{"--scores", "http://"}, "--scores: \"http://\" is not a score server's"},
        {{"--scores", "example.org:8080"}, "--scores: \"example.org:8080\" is not a score"},
        {{"--name", "   "}, "--name: \"   \" is not a name of 1 to 20 characters"},
        {{"--name", "abcdefghijklmnopqrstu"},
         "--name: \"abcdefghijklmnopqrstu\" is not a name of 1"},
        {{"--name", "tab\there"}, "--name: \"tab\\there\" holds a control character"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--script"}, "--script needs a value"},
        {{"--trace", "--dump", "d.json"}, "--trace needs a value (found the flag \"--dump\")"},
        // Control characters are escaped, so that every refusal is one line.
        {{"--fr\names"}, "unknown flag \"--fr\\names\""},
        {{"--frames", "1\n2"}, "--frames: \"1\\n2\" is not a non-negative whole number"},
        {{"stray\r\n\x1b[2J"}, "unexpected argument \"stray\\r\\n\\x1b[2J\""},
    };
    for (const auto& [args, message] : cases) {
        Options o;
        std::string error;
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_FALSE(parseOptions(args, o, error));
        EXPECT_EQ(error.rfind(message, 0), 0u) << error;
        EXPECT_EQ(error.find_first_of("\n\r"), std::string::npos) << error;
    }
}

TEST(Options, QuotingEscapesWhatWouldBreakALine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain.txt", R"("plain.txt")"},
        {"a \"b\" \\c", R"("a \"b\" \\c")"},
        {"two\nlines\r", R"("two\nlines\r")"},
        {std::string("tab\tnul\0del\x7f", 12), R"("tab\tnul\x00del\x7f")"},
        {"caf\xc3\xa9", "\"caf\xc3\xa9\""},  // UTF-8 passes as it is
        {"\xe2\x82\xac \xf0\x9f\x8e\xae",
         "\"\xe2\x82\xac \xf0\x9f\x8e\xae\""},  // three and four bytes
        // Bytes that are no UTF-8 are shown by value, each on its own.
        {"a\xff"
         "b",
         R"("a\xffb")"},
        {"\x80", R"("\x80")"},                          // a stray continuation byte
        {"cut\xc3", R"("cut\xc3")"},                    // a sequence cut at the end
        {"\xc3(", R"("\xc3(")"},                        // ... or by another character
        {"\xc0\xaf", R"("\xc0\xaf")"},                  // an overlong '/'
        {"\xed\xa0\x80", R"("\xed\xa0\x80")"},          // a surrogate
        {"\xf4\x90\x80\x80", R"("\xf4\x90\x80\x80")"},  // past U+10FFFF
        // Characters that show nothing or move the text around them are named.
        {"\xef\xbb\xbftap", R"("\u{feff}tap")"},  // a byte order mark
        {"\xc2\x9b"
         "2J",
         R"("\u{009b}2J")"},  // a C1 control (CSI)
        {"ab\xe2\x80\xae"
         "cd",
         R"("ab\u{202e}cd")"},                  // right-to-left override
        {"x\xe2\x80\xa8y", R"("x\u{2028}y")"},  // line separator
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(runner::quoted(text), expected);
        // oneLine() escapes the same, without the quotes and the quote and backslash escapes.
        if (text.find_first_of("\"\\") == std::string::npos) {
            EXPECT_EQ("\"" + runner::oneLine(text) + "\"", expected);
        }
    }
}

// What --size takes is what a replay's "#replay pixels" takes: one check, one table.
TEST(Options, SizeAcceptsExactlyTheScreensAReplayAccepts) {
    const struct {
        long long width, height;
        bool taken;
    } cases[] = {
        {750, 1334, true},   {1, 1, true},         {1, 16384, true},     {16384, 1334, true},
        {16384, 1335, true}, {12, 1, true},        {16384, 1333, false}, {13, 1, false},
        {16384, 1, false},   {0, 1334, false},     {750, 0, false},      {16385, 1334, false},
        {750, 16385, false}, {16384, 16384, true}, {2000, 163, true},    {2000, 162, false},
    };
    for (const auto& c : cases) {
        const std::string wh = std::to_string(c.width) + "x" + std::to_string(c.height);
        SCOPED_TRACE(wh);
        Options o;
        std::string error;
        EXPECT_EQ(parseOptions({"--size", wh}, o, error), c.taken) << error;
        // The header a recording of that screen has: its pixels, then the area they show.
        runner::Script replay;
        const float across =
            engine::fixedHeightWidth({static_cast<float>(c.width), static_cast<float>(c.height)});
        const std::string text = "#replay pixels " + std::to_string(c.width) + " " +
                                 std::to_string(c.height) + "\n#replay size " +
                                 std::to_string(static_cast<long long>(across)) + " 1334\n";
        EXPECT_EQ(replay.parse(text, "r", error), c.taken) << error;
        if (!c.taken) {
            EXPECT_EQ(error.rfind("r:1: #replay pixels ", 0), 0u) << error;
        }
    }
}

// The usage is made from the flag table: every row appears in the synopsis and on its own help
// line, in table order, and every row is what the parser knows.
TEST(Options, UsageAndParserFollowTheFlagTable) {
    const std::string text = runner::usage();
    const std::vector<std::string> lines = [&] {
        std::vector<std::string> out;
        std::size_t start = 0;
        // Each step takes the text up to the next newline and goes on just after it: "ab\ncd\n"
        // gives "ab" and "cd". Text after the last newline would be left out.
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }();
    for (const std::string& line : lines) EXPECT_LE(line.size(), 80u) << line;
    // With an empty table the loop below would pass without checking anything.
    ASSERT_FALSE(runner::flags().empty());

    std::set<std::string> names;
    // Both positions move forward and are not reset between flags, which is what enforces table
    // order: an entry that comes too early is not found.
    std::size_t synopsisAt = 0, helpLine = 0;
    for (const runner::Flag& f : runner::flags()) {
        SCOPED_TRACE(f.name);
        // Rows carry the long name, so the short -h, which the parser also takes, cannot be one of
        // them.
        EXPECT_EQ(std::string(f.name).rfind("--", 0), 0u);
        EXPECT_TRUE(names.insert(f.name).second) << "listed twice";
        EXPECT_NE(std::string(f.help), "");
        // An empty value text marks a flag that takes no value; it is shown by name alone, the
        // others as name and value.
        const std::string shown = *f.value ? std::string(f.name) + " " + f.value : f.name;
        synopsisAt = text.find("[" + shown + "]", synopsisAt);
        EXPECT_NE(synopsisAt, std::string::npos) << "in the synopsis, in table order";
        // The space after the shown text keeps "--autoplay" from matching the line of
        // "--autoplay-mode".
        while (helpLine < lines.size() && lines[helpLine].rfind("  " + shown + " ", 0) != 0)
            ++helpLine;
        ASSERT_LT(helpLine, lines.size()) << "a help line of its own, in table order";
        EXPECT_NE(lines[helpLine].find(f.help), std::string::npos);

        Options o;
        std::string error;
        // Either kind of flag is used once in the wrong way, and the exact message proves that the
        // parser knows it: a row it did not know would give "unknown flag" instead.
        if (*f.value == '\0') {
            EXPECT_TRUE(parseOptions({f.name}, o, error)) << error;
            EXPECT_FALSE(parseOptions({std::string(f.name) + "=x"}, o, error));
            EXPECT_EQ(error, std::string(f.name) + " takes no value");
        } else {
            EXPECT_FALSE(parseOptions({f.name}, o, error));
            EXPECT_EQ(error, std::string(f.name) + " needs a value");
        }
    }
}

// The keys of a window: --help, the README's keys table and the man page's KEYS name the same
// keys, row for row, in the same order.
TEST(Options, HelpReadmeAndManPageListTheSameKeys) {
    std::vector<std::string> help;
    for (const runner::KeyHelp& k : runner::keyHelp()) help.push_back(k.keys);
    const std::string usage = runner::usage();
    for (const std::string& keys : help) {
        EXPECT_NE(usage.find("\n  " + keys + "  "), std::string::npos) << keys;
    }

    // The README: the first column of the table under "## Keys (in a window)".
    std::vector<std::string> readme;
    {
        std::ifstream in(std::string(TILT_SOURCE_DIR) + "/README.md");
        ASSERT_TRUE(in) << "README.md";
        std::string line;
        bool inKeys = false;
        while (std::getline(in, line)) {
            if (line.rfind("## ", 0) == 0) inKeys = line == "## Keys (in a window)";
            if (!inKeys || line.rfind("| ", 0) != 0 || line == "| key | does |") continue;
            readme.push_back(line.substr(2, line.find(" |") - 2));
        }
    }
    EXPECT_EQ(readme, help) << "README.md's keys table";

    // The man page: the tagged lines of KEYS, without their fonts ("\\fR", "\\fB") and dashes.
    std::vector<std::string> man;
    {
        std::ifstream in(std::string(TILT_SOURCE_DIR) + "/packaging/tiltorbit.6.in");
        ASSERT_TRUE(in) << "packaging/tiltorbit.6.in";
        std::string line;
        bool inKeys = false;
        bool tag = false;
        while (std::getline(in, line)) {
            if (line.rfind(".SH ", 0) == 0) inKeys = line == ".SH KEYS";
            if (inKeys && tag && line.rfind(".B ", 0) == 0) {
                std::string keys = line.substr(3);
                for (const char* font : {"\\fR", "\\fB", "\\"}) {
                    for (std::size_t at; (at = keys.find(font)) != std::string::npos;) {
                        keys.erase(at, std::string(font).size());
                    }
                }
                man.push_back(keys);
            }
            tag = line == ".TP";
        }
    }
    EXPECT_EQ(man, help) << "the man page's KEYS";
}

}  // namespace
