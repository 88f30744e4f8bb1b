// The real binary, headless: its command-line contract, its output files and its determinism.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/scenario.h"

using scenario::Result;
using scenario::RunDef;

namespace {

TEST(Binary, TraceOnStandardOutputIsNothingButJsonLinesAndTheDumpIsJson) {
    RunDef def;
    def.frames = 120;
    def.traceOnStdout = true;
    const Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_FALSE(r.trace.empty());
    // The run helper parses the trace it is given, so equal counts mean that no stray line, such
    // as a log message, was mixed into standard output.
    EXPECT_EQ(scenario::splitLines(r.stdoutText).size(),
              r.trace.size());  // every stdout line parsed as JSON
    int lastFrame = 0;
    for (const auto& ev : r.trace) {
        ASSERT_TRUE(ev.is_object());
        ASSERT_TRUE(ev["frame"].is_number_integer());
        // Several events may share a frame, so equal numbers are allowed and only a step backwards
        // fails.
        EXPECT_GE(ev["frame"].get<int>(), lastFrame);  // in the order things happen
        lastFrame = ev["frame"].get<int>();
    }
    for (const std::string& line : scenario::splitLines(r.stdoutText)) {
        // The raw text is checked because a parsed object no longer tells which key was written
        // first. rfind with position 0 looks only at the start of the line.
        ASSERT_EQ(line.rfind("{\"frame\":", 0), 0u) << line;
    }
    EXPECT_EQ(r.pushes().front(), "IntroScene");
    ASSERT_TRUE(r.dump.is_object());
    EXPECT_TRUE(r.dump.contains("stack"));
    EXPECT_TRUE(r.dump.contains("scene"));
}

TEST(Binary, TheSameSeedAndScriptGiveTheSameTraceByteForByte) {
    RunDef def;
    def.frames = 400;
    def.seed = 1234;
    def.script = "30 tap 375 667\n90 tap 375 667\n95 tap 100 300\n150 tap 600 300\n";
    const Result a = scenario::run(def);
    const Result b = scenario::run(def);
    ASSERT_EQ(a.exitCode, 0) << a.stderrText;
    ASSERT_EQ(b.exitCode, 0) << b.stderrText;
    // Two empty traces would be equal too, so the comparison below means something only when there
    // is text.
    EXPECT_FALSE(a.traceText.empty());
    // The unparsed text is compared, so a change in key order or number format between the runs
    // also fails.
    EXPECT_EQ(a.traceText, b.traceText);
    EXPECT_EQ(a.dump, b.dump);
}

TEST(Binary, RefusesABadCommandLineOrScriptBeforeAnythingRuns) {
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"0 key\n12 tap 1\n", {}, "script.txt:2: tap needs X and Y"},
        {"0 jump\n", {}, "script.txt:1: unknown command \"jump\""},
        {"", {"--frames", "-5"}, "--frames: \"-5\" is not a non-negative whole number"},
        {"", {"--fly"}, "unknown flag \"--fly\""},
        {"", {"--autoplay-mode", "3"}, "--autoplay-mode: \"3\""},
        {"", {"--size", "big"}, "--size: \"big\""},
        {"", {"--assets", "/nonexistent/tiltorbit"}, "--assets: /nonexistent/tiltorbit"},
        {"", {"--store", "/"}, "--store: / is a folder, not a file"},
        {"", {"--script", "/nonexistent/s.txt"}, "/nonexistent/s.txt: cannot read the script"},
        {"", {"--host", "/nonexistent/h.jsonl"}, "--host: cannot create /nonexistent/h.jsonl"},
        // A folder once ran as an empty script.
        {"", {"--script", "/"}, "tiltorbit: /: is a folder, not a file\n"},
        // Line breaks in what is echoed once split the refusal over two lines.
        {"", {"--fr\names"}, "tiltorbit: unknown flag \"--fr\\names\"\n"},
        {"", {"--assets", "/no\nwhere"}, "tiltorbit: --assets: /no\\nwhere is not a folder\n"},
        // Reading stops at the limit: a device that never ends once ran out of memory.
        {"",
         {"--script", "/dev/zero"},
         "tiltorbit: /dev/zero: longer than 16 MiB (16777216 bytes), the most a script or a "
         "replay holds\n"},
        {"", {"--replay", "/dev/zero"}, "tiltorbit: /dev/zero: longer than 256 KiB"},
        // Bytes that are not text are shown escaped, named where they are not allowed.
        {std::string("0 key\n1 k\0ey\n", 12), {}, "script.txt:2: a control byte \\x00 at byte 4"},
        {"0 key\r1 key\r", {}, "script.txt:1: a carriage return (\\r) inside the line, at byte 6"},
        {"0 key\n1 k\xff"
         "ey\n",
         {},
         "script.txt:2: unknown command \"k\\xffey\""},
        {"0 key\n\xef\xbb\xbf"
         "1 key\n",
         {},
         "script.txt:2: \"\\u{feff}1\" is not a frame"},
        {"", {"--seed", "1\xff"}, "tiltorbit: --seed: \"1\\xff\" is not a whole number"},
        {"", {"--fly\xe2\x80\xae"}, "tiltorbit: unknown flag \"--fly\\u{202e}\"\n"},
        // A screen whose recording its own replay would refuse.
        {"", {"--size", "16384x1"}, "--size: \"16384x1\" is out of range (16384x1 pixels show"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunDef def;
        def.script = c.script;
        def.extraArgs = c.args;
        const Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_NE(r.stderrText.find("--help"), std::string::npos);
        EXPECT_EQ(scenario::splitLines(r.stderrText).size(), 2u) << "the refusal and the hint";
        // Nothing ran: no trace, no dump.
        EXPECT_TRUE(r.trace.empty());
        EXPECT_TRUE(r.dump.is_null());
    }
}

// A build without SDL draws no screenshots: asking for one, by flag or by the script, is refused
// before anything runs, in one line that says why (and where, for the script).
TEST(Binary, ScreenshotsAskedOfABuildThatDrawsNoneAreRefusedBeforeAnythingRuns) {
    // The tests that need pictures skip on the opposite condition, so each kind of build runs its
    // own half.
    if (TILT_DRAWS_SCREENSHOTS) GTEST_SKIP() << "this build draws screenshots";
    scenario::TempFolder out;
    struct Case {
        std::string script;
        std::vector<std::string> args;
        std::string message;
    };
    // The second script opens with a valid tap at frame 0. The empty trace checked below shows
    // that the whole script is examined before its first command is played.
    const std::vector<Case> cases = {
        {"",
         {"--screenshot", out.file("last.png")},
         "tiltorbit: --screenshot: this build draws no screenshots: it was built without SDL\n"},
        {"0 tap 375 667\n20 screenshot " + out.file("s20.png") + "\n",
         {},
         "script.txt:2: screenshot: this build draws no screenshots: it was built without SDL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        RunDef def;
        def.script = c.script;
        def.extraArgs = c.args;
        const Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.stderrText.find(c.message), std::string::npos) << r.stderrText;
        EXPECT_EQ(scenario::splitLines(r.stderrText).size(), 2u) << "the refusal and the hint";
        EXPECT_TRUE(r.trace.empty());
        EXPECT_TRUE(r.dump.is_null());
    }
    // The folder is new, so any content here would have come from the refused run.
    EXPECT_TRUE(scenario::readFile(out.file("last.png")).empty());
}

TEST(Binary, HelpPrintsTheUsageAndSucceeds) {
    RunDef def;
    def.extraArgs = {"--help"};
    const Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0);
    // Position 0 makes rfind a test of the prefix: the usage must be the first thing printed.
    EXPECT_EQ(r.stdoutText.rfind("usage: tiltorbit", 0), 0u) << r.stdoutText;
    EXPECT_NE(r.stdoutText.find("  --help              print this text (also -h)\n"),
              std::string::npos)
        << r.stdoutText;

    // -h is the same flag: the same text, nothing on standard error, nothing run.
    RunDef shortForm;
    shortForm.extraArgs = {"-h"};
    const Result h = scenario::run(shortForm);
    EXPECT_EQ(h.exitCode, 0) << h.stderrText;
    EXPECT_EQ(h.stdoutText, r.stdoutText);
    EXPECT_EQ(h.stderrText, "");
    EXPECT_TRUE(h.trace.empty());
}

// What --help and the man page say of the store names the player's two remembered choices next
// to the records, and the man page points to nothing the package does not ship (it installs no
// docs/ folder; the formats are on the game's page).
TEST(Binary, TheHelpAndTheManPageSayWhatTheStoreHolds) {
    RunDef def;
    def.extraArgs = {"--help"};
    const Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0);
    const std::size_t at = r.stdoutText.find("  --store FILE");
    ASSERT_NE(at, std::string::npos) << r.stdoutText;
    // Cut from the flag to the end of its line, so the words looked for below must stand in this
    // option's own entry and not elsewhere in the help.
    const std::string store = r.stdoutText.substr(at, r.stdoutText.find('\n', at) - at);
    const std::string man =
        scenario::readFile(std::string(TILT_SOURCE_DIR) + "/packaging/tiltorbit.6.in");
    // The searches for text that must be absent would all succeed on a file that could not be
    // read.
    ASSERT_FALSE(man.empty());
    for (const char* what : {"best scores", "games played", "MUTED", "SYMBOLS"}) {
        EXPECT_NE(store.find(what), std::string::npos) << what << " in: " << store;
    }
    for (const char* key : {"MUTED", "SYMBOLS"}) EXPECT_NE(man.find(key), std::string::npos);
    EXPECT_EQ(man.find("docs/"), std::string::npos) << "the package ships no docs/";
    EXPECT_EQ(man.find(".md"), std::string::npos) << "the package ships no Markdown files";
}

// An output file that cannot be written says why, in the one line that names it.
TEST(Binary, AnOutputThatCannotBeWrittenSaysWhy) {
    scenario::TempFolder dir;
    // An ordinary file placed where a folder is expected: "plain/d.json" then fails for another
    // reason than a missing folder, and the message has to tell the two apart.
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    struct Case {
        std::vector<std::string> args;
        std::string script;
        std::string line;
    };
    // Neither "no" nor "no/such" is created. The message names the whole parent folder of the
    // output, not the first level that is absent.
    const std::string missing = dir.file("no/such");
    const std::vector<Case> cases = {
        {{"--dump", missing + "/d.json"},
         "",
         "tiltorbit: dump: cannot write " + missing + "/d.json (no such folder " + missing + ")"},
        {{"--screenshot", missing + "/s.png"},
         "",
         "tiltorbit: screenshot: cannot write " + missing + "/s.png (no such folder " + missing +
             ")"},
        {{},
         "3 dump " + dir.file("plain") + "/d.json\n",
         "tiltorbit: dump: cannot write " + dir.file("plain") + "/d.json (" + dir.file("plain") +
             " is not a folder)"},
        {{"--dump", dir.path()},
         "",
         "tiltorbit: dump: cannot write " + dir.path() + " (it is a folder)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Such a build refuses the flag with exit code 2 before running, so this case would never
        // reach the write it is about.
        if (!TILT_DRAWS_SCREENSHOTS && c.args.size() == 2 && c.args[0] == "--screenshot") continue;
        RunDef def;
        def.frames = 5;
        def.script = c.script;
        def.extraArgs = c.args;
        const Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 1);
        const auto lines = scenario::splitLines(r.stderrText);
        // A whole line is matched and counted: a reason put on a second line gives 0, and a
        // failure reported twice gives 2.
        EXPECT_EQ(std::count(lines.begin(), lines.end(), c.line), 1) << r.stderrText;
    }
}

TEST(Binary, VersionPrintsTheNameAndVersionAndSucceeds) {
    RunDef def;
    def.extraArgs = {"--version"};
    const Result r = scenario::run(def);
    EXPECT_EQ(r.exitCode, 0);
    // TILT_VERSION is joined into the literal when the test is compiled, so the test and the
    // binary must be built with the same version.
    EXPECT_EQ(r.stdoutText, "tiltorbit " TILT_VERSION "\n");
    EXPECT_TRUE(r.trace.empty());
}

TEST(Binary, ScriptedDumpsAndScreenshotsAreWrittenAndAFailedOneFailsTheRun) {
    if (!TILT_DRAWS_SCREENSHOTS) GTEST_SKIP() << "this build draws no screenshots (no SDL)";
    scenario::TempFolder out;
    RunDef def;
    def.frames = 30;
    // One picture is asked for by the script at frame 20 and one by the flag, so both ways of
    // requesting it are covered in a single run.
    def.script =
        "10 dump " + out.file("d10.json") + "\n20 screenshot " + out.file("s20.png") + "\n";
    def.extraArgs = {"--screenshot", out.file("last.png")};
    const Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // parse throws on malformed text, which fails the test, so a dump cut short does not get
    // through.
    EXPECT_TRUE(nlohmann::json::parse(scenario::readFile(out.file("d10.json"))).is_object());
    for (const char* png : {"s20.png", "last.png"}) {
        // The first eight bytes are the PNG signature. A missing or empty file gives a shorter
        // string and fails here too.
        EXPECT_EQ(scenario::readFile(out.file(png)).substr(0, 8), "\x89PNG\r\n\x1a\n") << png;
    }

    RunDef failing;
    failing.frames = 5;
    failing.extraArgs = {"--screenshot", "/nonexistent/tiltorbit/last.png"};
    const Result f = scenario::run(failing);
    EXPECT_EQ(f.exitCode, 1);
    EXPECT_NE(f.stderrText.find("screenshot: cannot write /nonexistent/tiltorbit/last.png"),
              std::string::npos)
        << f.stderrText;
    EXPECT_TRUE(f.dump.is_object());  // the rest of the run's outputs are still written
}

// A broken picture is told in the game's own line, which names it and carries libpng's reason;
// libpng's line does not reach standard error on its own (it once came first, alone).
TEST(Binary, ABrokenPictureIsToldInOneLineNamingItWithLibpngsReason) {
    if (!TILT_DRAWS_SCREENSHOTS) GTEST_SKIP() << "this build draws no screenshots (no SDL)";
    scenario::TempFolder dir;
    const std::string assets = dir.file("assets");
    // The damage is done to a copy, because the other tests read the shared asset folder.
    std::filesystem::copy(TILT_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
    const std::string whole = scenario::readFile(assets + "/title.png");
    // The file must be longer than the 300 bytes kept below, or the cut would leave the picture
    // whole.
    ASSERT_GT(whole.size(), 300u);
    std::ofstream(assets + "/title.png", std::ios::binary | std::ios::trunc)
        << whole.substr(0, 300);

    RunDef def;
    def.frames = 5;
    def.extraArgs = {"--assets", assets, "--screenshot", dir.file("last.png")};
    const Result r = scenario::run(def);
    // A picture that cannot be loaded is reported but is not fatal: the run still succeeds and, as
    // checked at the end, still writes its screenshot.
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    const auto lines = scenario::splitLines(r.stderrText);
    // Exactly one such line is expected although the run lasts five frames, so the failure must
    // not be told again on every draw.
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "tiltorbit: draw: cannot load picture title.png (Error reading the PNG "
                         "file. libpng error: IDAT: CRC error)"),
              1)
        << r.stderrText;
    for (const std::string& line : lines) {
        // A line printed by libpng itself would lack this prefix, so checking each line catches it
        // whatever its wording.
        EXPECT_EQ(line.rfind("tiltorbit: ", 0), 0u) << "a line of the game's own: " << line;
    }
    EXPECT_EQ(scenario::readFile(dir.file("last.png")).substr(0, 8), "\x89PNG\r\n\x1a\n");
}

// A file that takes every write and keeps none (a full disk) must not pass for a written one.
TEST(Binary, OutputsWhoseWritesFailAreNamedAndFailTheRun) {
    // On Linux /dev/full opens normally and fails each write with "No space left on device", so
    // checking only that the file opened would miss it. The trace and host messages carry no
    // reason while the other two do, and the lines are compared whole.
    const std::pair<const char*, const char*> cases[] = {
        {"--trace", "tiltorbit: trace: cannot write /dev/full"},
        {"--host", "tiltorbit: host: cannot write /dev/full"},
        {"--screenshot", "tiltorbit: screenshot: cannot write /dev/full (No space left on device)"},
        {"--dump", "tiltorbit: dump: cannot write /dev/full (No space left on device)"},
    };
    for (const auto& [flag, message] : cases) {
        SCOPED_TRACE(flag);
        if (!TILT_DRAWS_SCREENSHOTS && std::string(flag) == "--screenshot") continue;  // refused
        RunDef def;
        def.frames = 40;
        // The tap comes at frame 30 of 40, which leaves ten frames for messages to be sent. With
        // none, the host file would have nothing to write and nothing to fail on.
        def.script = "30 tap 375 667\n";  // the play scene sends host messages
        def.extraArgs = {flag, "/dev/full"};
        const Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 1);
        const auto lines = scenario::splitLines(r.stderrText);
        EXPECT_EQ(std::count(lines.begin(), lines.end(), message), 1) << r.stderrText;
    }

    // The trace on a standard output that takes nothing.
    scenario::TempFolder dir;
    // A shell command is used here because standard output itself has to be redirected to the full
    // device, while standard error goes to a file that can be read afterwards.
    const std::string command = std::string(TILT_BINARY) + " --headless --frames 5 --assets '" +
                                TILT_ASSETS_DIR + "' --trace - >/dev/full 2>'" +
                                dir.file("err.txt") + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, and WEXITSTATUS has a meaning only once
    // WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(scenario::readFile(dir.file("err.txt"))
                  .find("tiltorbit: trace: cannot write standard output\n"),
              std::string::npos);
}

TEST(Binary, ACorruptStoreFileIsSetAsideAndTheRunGoesOn) {
    // The first value is a number in quotes, so it is a string. The second is valid JSON, but
    // 1e400 is beyond the largest double, about 1.8e308.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"HIGHSCORE\":\"12\"}", "the value of \"HIGHSCORE\" is not an integer"},
        // Once aborted the program on every start.
        {"{\"HIGHSCORE\":1e400}", "a number in it is out of range"},
    };
    for (const auto& [text, reason] : cases) {
        SCOPED_TRACE(text);
        scenario::TempFolder dir;
        const std::string store = dir.file("store.json");
        // The unnamed stream is destroyed at the end of this statement, so the text is flushed and
        // the file closed before the binary opens it.
        std::ofstream(store) << text;
        RunDef def;
        def.frames = 10;
        def.extraArgs = {"--store", store};
        const Result r = scenario::run(def);
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_NE(r.stderrText.find("store: " + store + " could not be read (" + reason +
                                    "); set aside as " + store + ".corrupt-1; starting empty"),
                  std::string::npos)
            << r.stderrText;
        // The player's file is kept unchanged under the new name, so what it held can still be
        // recovered by hand.
        EXPECT_EQ(scenario::readFile(store + ".corrupt-1"), text);
    }
}

TEST(Binary, TheHostFileGetsEveryHostMessageOfTheTrace) {
    RunDef def;
    def.frames = 120;
    def.hostFile = true;
    def.script = "30 tap 375 667\n";  // leaves the title scene: the game sends its messages
    const Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Without this, a run that sent nothing would pass, as two empty lists are equal.
    EXPECT_FALSE(r.hostLines.empty());
    // Compared as lists, so a message that is lost, repeated or out of order fails.
    EXPECT_EQ(r.hostLines, r.hostMessages());
}

TEST(Binary, AKeyReleaseEndsTheRunEarly) {
    RunDef def;
    // Far more frames than needed: only the key release at frame 5 can explain an exit event that
    // early.
    def.frames = 600;
    def.script = "5 key\n";
    const Result r = scenario::run(def);
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // back() on an empty trace is undefined, so the test has to stop here if nothing was recorded.
    ASSERT_FALSE(r.trace.empty());
    EXPECT_EQ(r.trace.back()["event"], "exit");
    EXPECT_EQ(r.trace.back()["frame"], 5);
}

}  // namespace
