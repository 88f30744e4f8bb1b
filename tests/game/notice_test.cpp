// The note over the game when the player turns sound or the symbols on or off, through the one
// start-up on the headless backend with the real assets: its words, that it is drawn last in the
// game's font and measured by the text table (the "ff" of "Sound off" too), that a newer note
// replaces the one showing, that it goes after its time, and where the dump shows it.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/startup.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "game/text_styles.h"
#include "platform/backends.h"
#include "tests/support/fake_platform.h"

namespace {

using Type = engine::InputEvent::Type;

// Presses the settings' keys at the frames given.
struct Presses : engine::InputSource {
    std::map<int, Type> at;
    void collect(engine::Engine&, int frame, std::vector<engine::InputEvent>& out) override {
        const auto it = at.find(frame);
        if (it == at.end()) return;
        engine::InputEvent ev;
        ev.type = it->second;
        out.push_back(ev);
    }
};

// What the player sees of the note after each frame: its text in the draw list (empty: none),
// and the dump's "note" (null: none).
struct Seen {
    std::string drawn;
    nlohmann::json dumped;
};

std::vector<Seen> play(const std::map<int, Type>& presses, int frames) {
    Presses source;
    source.at = presses;
    runner::Options options;
    options.seed = 1;
    options.frames = frames;
    app::StartupDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    def.quietLog = true;
    def.openBackend = [](std::string&) { return platform::createHeadlessPlatform({}); };
    def.sources.push_back(&source);
    app::Startup started = app::startUp(options, std::move(def));
    EXPECT_EQ(started.failure, app::StartupFailure::None);
    if (started.failure != app::StartupFailure::None) return {};
    engine::Engine& engine = started.run->engine();
    runner::Runner& run = started.run->runner();
    std::vector<Seen> seen;
    for (bool more = true; more;) {
        more = run.step();
        const engine::DrawList list = engine.buildDrawList();
        Seen s;
        const engine::DrawCommand& last = list.commands.back();
        if (last.kind == engine::DrawCommand::Kind::Label && last.font == game::kNoteText.font &&
            last.position.y == engine.notice().def().y) {
            s.drawn = last.text;
            EXPECT_EQ(last.fontSize, game::kNoteText.size);
            EXPECT_GT(last.size.width, 0.0f) << last.text << " is not measured";
            EXPECT_EQ(last.position.x, list.visibleSize.width / 2.0f);
        }
        const nlohmann::json dump = engine::dumpEngine(engine);
        s.dumped = dump.contains("note") ? dump["note"] : nlohmann::json();
        seen.push_back(s);
    }
    EXPECT_EQ(run.finish(), 0);
    return seen;
}

TEST(Notice, EachSettingSaysItsNewStateUntilItsTimeIsOver) {
    // M at 10 and 200, S at 400 and at 450 (the second replacing the first), M at 470.
    const std::vector<Seen> seen = play({{10, Type::ToggleMute},
                                         {200, Type::ToggleMute},
                                         {400, Type::ToggleSymbols},
                                         {450, Type::ToggleSymbols},
                                         {470, Type::ToggleMute}},
                                        700);
    ASSERT_EQ(seen.size(), 700u);
    // seen[k] is the picture of frame k, as a dump or a screenshot after its tick sees it: a
    // note given in frame F is drawn in frames F to F + 104 (105 frames, 1.75 s).
    const struct {
        int from, to;  // seen[from..to], both included
        const char* text;
    } shown[] = {{10, 114, "Sound off"},
                 {200, 304, "Sound on"},
                 {400, 449, "Symbols on"},
                 {450, 469, "Symbols off"},
                 {470, 574, "Sound off"}};
    std::vector<std::string> expected(seen.size());
    for (const auto& s : shown) {
        for (int f = s.from; f <= s.to; ++f) expected[static_cast<std::size_t>(f)] = s.text;
    }
    for (std::size_t f = 0; f < seen.size(); ++f) {
        SCOPED_TRACE(testing::Message() << "frame " << f);
        ASSERT_EQ(seen[f].drawn, expected[f]);
        if (expected[f].empty()) {
            ASSERT_TRUE(seen[f].dumped.is_null()) << seen[f].dumped;
        } else {
            ASSERT_EQ(seen[f].dumped.value("text", ""), expected[f]);
        }
    }
    // The dump tells how long it has left, and its size as the text table measures it; it
    // fades over its last frames.
    const nlohmann::json& first = seen[10].dumped;
    EXPECT_EQ(first["frames_left"], 105);
    EXPECT_EQ(first["opacity"], 255);
    EXPECT_EQ(first["width"], 170.0f);
    EXPECT_EQ(first["height"], 40.0f);
    EXPECT_EQ(seen[114].dumped["frames_left"], 1);
    EXPECT_GT(seen[114].dumped["opacity"].get<int>(), 0);
    EXPECT_LT(seen[114].dumped["opacity"].get<int>(), 255 / 10);
}

// A backend that draws every frame presents in each tick the picture that a screenshot taken
// after that tick shows: the note is in the same 105 frames both ways.
TEST(Notice, TheWindowPresentsItInTheFramesAScreenshotShowsIt) {
    Presses source;
    source.at = {{10, Type::ToggleMute}, {300, Type::ToggleSymbols}};
    runner::Options options;
    options.seed = 1;
    options.frames = 500;
    app::StartupDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    def.quietLog = true;
    testing_support::FakePlatform* window = nullptr;
    def.openBackend = [&window](std::string&) {
        auto fake = std::make_unique<testing_support::FakePlatform>();
        fake->everyFrame = true;
        window = fake.get();
        return std::unique_ptr<engine::Platform>(std::move(fake));
    };
    def.sources.push_back(&source);
    app::Startup started = app::startUp(options, std::move(def));
    ASSERT_EQ(started.failure, app::StartupFailure::None);
    engine::Engine& engine = started.run->engine();
    runner::Runner& run = started.run->runner();
    const std::string font = game::kNoteText.font;
    const auto note = [&](const engine::DrawList& list) {
        const engine::DrawCommand& last = list.commands.back();
        const bool isNote = last.kind == engine::DrawCommand::Kind::Label && last.font == font &&
                            last.position.y == engine.notice().def().y;
        return isNote ? last.text : std::string();
    };
    std::vector<int> presented;  // the frames whose presented picture has the note
    for (int frame = 0; run.step(); ++frame) {
        ASSERT_EQ(window->presented, frame + 1);
        ASSERT_EQ(note(window->lastFrame), note(engine.buildDrawList())) << "frame " << frame;
        if (!note(window->lastFrame).empty()) presented.push_back(frame);
    }
    ASSERT_EQ(presented.size(), 210u);
    EXPECT_EQ(presented.front(), 10);
    EXPECT_EQ(presented[104], 114);
    EXPECT_EQ(presented[105], 300);
    EXPECT_EQ(presented.back(), 404);
    EXPECT_EQ(run.finish(), 0);
}

TEST(Notice, ARunThatChangesNoSettingShowsNone) {
    for (const Seen& s : play({}, 300)) {
        ASSERT_EQ(s.drawn, "");
        ASSERT_TRUE(s.dumped.is_null());
    }
}

}  // namespace
