// The trace and the log on their own (no engine).
#include "engine/services/trace.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/services/log.h"
#include "engine/services/trace_event.h"
#include "tests/support/scenario.h"

using engine::Trace;
using engine::TraceEvent;

namespace {

TEST(Trace, WritesOneObjectALineWithFrameAndEventFirst) {
    std::ostringstream out;
    Trace trace;
    trace.setOutput(&out);
    // The frame number sticks until the next setFrame(): the host and store_set lines carry 12,
    // and the three after the second call carry 13.
    trace.setFrame(12);
    trace.host("{\"calling_method_name\":\"GameScreenCalled\"}");
    trace.storeSet("HIGHSCORE", 3);
    trace.setFrame(13);
    trace.touch("began", 375.5f, 100.0f);
    trace.storeFlush();
    trace.record("push", {{"scene", "GameScene"}, {"a", 1}});

    // The raw text is compared, not parsed JSON, so the order of the keys counts too. The host
    // message is expected as a string with escaped quotes, not as a nested object.
    EXPECT_EQ(
        scenario::splitLines(out.str()),
        (std::vector<std::string>{
            R"({"frame":12,"event":"host","json":"{\"calling_method_name\":\"GameScreenCalled\"}"})",
            R"({"frame":12,"event":"store_set","key":"HIGHSCORE","value":3})",
            R"({"frame":13,"event":"touch","phase":"began","x":375.5,"y":100.0})",
            R"({"frame":13,"event":"store_flush"})",
            R"({"frame":13,"event":"push","scene":"GameScene","a":1})",
        }));
}

TEST(Trace, ObserversSeeWhatTheFileGets) {
    std::ostringstream out;
    std::vector<TraceEvent> seen;
    Trace trace;
    EXPECT_FALSE(trace.active());
    trace.sound("loss.mp3");  // inactive: nothing to see, nothing built
    // The observer stores a copy of the event for the checks below. `seen` and `out` are declared
    // before the trace, so they outlive it.
    trace.addObserver([&](const TraceEvent& ev) { seen.push_back(ev); });
    trace.setOutput(&out);
    EXPECT_TRUE(trace.active());
    trace.setFrame(5);
    trace.sound("loss.mp3");

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].frame, 5);
    EXPECT_EQ(seen[0].name(), "sound");
    EXPECT_EQ(seen[0].json["file"], "loss.mp3");
    // Both sides hold one event, as the first sound came before the observer and the output were
    // set. The line in the file is the observer's JSON plus a newline.
    EXPECT_EQ(seen[0].json.dump() + "\n", out.str());
}

// An observer that names events sees just those, in order; an event that no one takes is not
// even wanted, and an observer of every event or the file makes every event wanted again.
TEST(Trace, ObserversOfNamedEventsSeeOnlyThose) {
    Trace trace;
    std::vector<std::string> pushes;
    std::vector<std::string> named;
    trace.addObserver([&](const TraceEvent& ev) { pushes.push_back(ev.json.value("scene", "")); },
                      {"push"});
    trace.addObserver([&](const TraceEvent& ev) { named.push_back(ev.name()); },
                      {"store_set", "push"});
    EXPECT_TRUE(trace.active());
    for (const char* event : {"touch", "sound", "log", "host", "store_flush"})
        EXPECT_FALSE(trace.wants(event)) << event;
    EXPECT_TRUE(trace.wants("push"));
    EXPECT_TRUE(trace.wants("store_set"));

    // Of these six calls, two reach `pushes` and three reach `named`; the touch, the sound and the
    // flush reach neither.
    trace.touch("began", 1.0f, 2.0f);
    trace.push("GameScene");
    trace.sound("loss.mp3");
    trace.storeSet("HIGHSCORE", 3);
    trace.storeFlush();
    trace.push("GameOver");
    EXPECT_EQ(pushes, (std::vector<std::string>{"GameScene", "GameOver"}));
    EXPECT_EQ(named, (std::vector<std::string>{"push", "store_set", "push"}));

    std::vector<std::string> every;
    trace.addObserver([&](const TraceEvent& ev) { every.push_back(ev.name()); });
    EXPECT_TRUE(trace.wants("touch"));
    trace.touch("ended", 1.0f, 2.0f);
    EXPECT_EQ(every, (std::vector<std::string>{"touch"}));
    // Still the three from before: the touch went to the new observer without leaking into the
    // filtered one.
    EXPECT_EQ(named.size(), 3u);

    // A second trace is needed because the first now has an observer of every event. Here only the
    // output can make "touch" wanted.
    Trace toFile;
    std::ostringstream out;
    toFile.addObserver([](const TraceEvent&) {}, {"push"});
    toFile.setOutput(&out);
    EXPECT_TRUE(toFile.wants("touch"));
}

TEST(Trace, TextThatIsNotUtf8StillGivesAValidLine) {
    std::ostringstream out;
    Trace trace;
    trace.setOutput(&out);
    // The byte 0xFF never occurs in UTF-8, and the line is expected to hold U+FFFD (EF BF BD) in
    // its place. The space after each escape matters: "b" is a hex digit and would be read as part
    // of it.
    trace.log("bad \xff byte");
    const auto parsed = nlohmann::json::parse(out.str());
    EXPECT_EQ(parsed["event"], "log");
    EXPECT_EQ(parsed["text"], "bad \xEF\xBF\xBD byte");
}

TEST(Log, WritesPrefixedLinesToStandardErrorUnlessQuiet) {
    engine::Log log;
    // The capture spans both writes, so the exact comparison at the end also proves that "hidden"
    // was not written.
    testing::internal::CaptureStderr();
    log.write("touch right");
    log.setQuiet(true);
    log.write("hidden");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tiltorbit: touch right\n");
}

}  // namespace
