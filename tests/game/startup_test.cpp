// The one start-up: what it refuses before a backend exists, the frame limit it gives the
// runner, and the order in which a run is composed.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/services/trace_event.h"
#include "platform/backends.h"

namespace {

// A start-up of `options` on a headless backend made by openBackend, counting the calls.
struct Counted {
    int opened = 0;
    app::StartupDef def() {
        app::StartupDef def;
        def.assetsDir = TILT_ASSETS_DIR;
        def.quietLog = true;
        // The lambda keeps a pointer to this Counted, so the object must stay in place and alive
        // until startUp has returned; the tests hold it in a local variable for that reason.
        def.openBackend = [this](std::string&) {
            ++opened;
            return platform::createHeadlessPlatform({});
        };
        return def;
    }
};

// Each case sets one option to a path inside a folder that does not exist, so reading the script
// and creating the trace or host file both fail. Everything else keeps its default, which ties the
// refusal to that one option.
TEST(AppStartup, RefusesBadOptionsBeforeAnyBackendIsMade) {
    const std::string missing = "/nonexistent-tiltorbit-folder/file";
    struct Case {
        const char* what;
        void (*set)(runner::Options&, const std::string& path);
        std::string errorStart;
    };
    const std::vector<Case> cases = {
        {"script", [](runner::Options& o, const std::string& p) { o.script = p; },
         missing + ": cannot read the script"},
        {"trace", [](runner::Options& o, const std::string& p) { o.trace = p; },
         "--trace: cannot create " + missing},
        {"host", [](runner::Options& o, const std::string& p) { o.host = p; },
         "--host: cannot create " + missing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner::Options options;
        c.set(options, missing);
        Counted counted;
        const app::Startup started = app::startUp(options, counted.def());
        EXPECT_EQ(started.failure, app::StartupFailure::Refused);
        EXPECT_EQ(started.run, nullptr);
        // rfind with position 0 matches only at the start of the text, so the message may go on
        // with details after the expected prefix.
        EXPECT_EQ(started.error.rfind(c.errorStart, 0), 0u) << started.error;
        EXPECT_EQ(counted.opened, 0);
    }
}

// The callback reports failure in two parts, a null platform and a text in its reference
// parameter. The text must come out in the result unchanged, under a different failure value from
// the one refused options give.
TEST(AppStartup, ABackendThatCannotOpenGivesItsReason) {
    app::StartupDef def;
    def.openBackend = [](std::string& error) -> std::unique_ptr<engine::Platform> {
        error = "no display";
        return nullptr;
    };
    const app::Startup started = app::startUp(runner::Options{}, std::move(def));
    EXPECT_EQ(started.failure, app::StartupFailure::NoBackend);
    EXPECT_EQ(started.run, nullptr);
    EXPECT_EQ(started.error, "no display");
}

TEST(AppStartup, TheFrameLimitComesFromTheDefThenTheFlagsThenTheKindOfBackend) {
    struct Case {
        const char* what;
        // An empty optional means the value was not given, so the next source decides. That
        // differs from -1, which is a given value meaning no limit: with flag 3 and def -1 the run
        // goes on past frame 3.
        std::optional<int> flag;
        std::optional<int> def;
        bool interactive;
        int frames;  // the frames the run lasts; -1: still going after 700
    };
    const std::vector<Case> cases = {
        {"headless default", {}, {}, false, runner::kDefaultHeadlessFrames},
        {"--frames", 3, {}, false, 3},
        {"the def over --frames", 3, 5, false, 5},
        {"until the end where a person plays", {}, {}, true, -1},
        {"the def until the end", 3, -1, false, -1},
    };
    // The cases share this one file in turn, and it is removed only after the last of them.
    const std::string store =
        (std::filesystem::temp_directory_path() / "tiltorbit-startup-test-store.json").string();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runner::Options options;
        options.seed = 1;
        options.frames = c.flag;
        // Not the player's own store where a person would play.
        options.store = store;
        Counted counted;
        app::StartupDef def = counted.def();
        def.interactive = c.interactive;
        def.frames = c.def;
        // The def is moved from here and must not be read afterwards. The runner fetched below is
        // a reference into the started run, so it is valid only as long as this variable.
        app::Startup started = app::startUp(options, std::move(def));
        ASSERT_EQ(started.failure, app::StartupFailure::None);
        runner::Runner& run = started.run->runner();
        // The cap keeps the endless cases from hanging the test. It has to stay above the default
        // headless limit, or the first case would stop early and count as still going.
        int steps = 0;
        while (steps < 700 && run.step()) ++steps;
        // A run stopped by its own limit yields its frame number, for example 5 when the def says
        // 5 and the flag 3. One stopped by the cap is not over and yields -1.
        EXPECT_EQ(run.over() ? run.frame() : -1, c.frames);
        EXPECT_EQ(run.finish(), 0);
    }
    std::filesystem::remove(store);
}

TEST(AppStartup, EngineMadeSeesTheApplicationStartAndEverySourceIsAsked) {
    // A source that records the frames it was asked about.
    struct Recorder : engine::InputSource {
        std::vector<int> frames;
        void collect(engine::Engine&, int frame, std::vector<engine::InputEvent>&) override {
            frames.push_back(frame);
        }
    } recorder;
    std::vector<std::string> events;
    runner::Options options;
    options.seed = 1;
    options.frames = 2;
    Counted counted;
    app::StartupDef def = counted.def();
    def.sources.push_back(&recorder);
    def.engineMade = [&events](engine::Engine& engine, game::Game&) {
        EXPECT_EQ(engine.application(), nullptr);  // not launched yet
        engine.trace().addObserver([&events](const engine::TraceEvent& e) {
            events.push_back(e.name() + ":" + e.json.value("text", e.json.value("scene", "")));
        });
    };
    app::Startup started = app::startUp(options, std::move(def));
    ASSERT_EQ(started.failure, app::StartupFailure::None);
    EXPECT_EQ(counted.opened, 1);
    // The observer was there before the application's start-up hook and its first scene.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0], "log:main: nativeStartupHook");
    EXPECT_NE(std::find(events.begin(), events.end(), "push:IntroScene"), events.end());
    runner::Runner& run = started.run->runner();
    while (run.step()) {
    }
    EXPECT_EQ(recorder.frames, (std::vector<int>{0, 1}));
}

}  // namespace
