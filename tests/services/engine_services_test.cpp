// The services as the game reaches them through an engine (on the fake platform): what they
// record in the trace and what they ask of the platform.
#include <gtest/gtest.h>

#include <map>

#include "engine/engine.h"
#include "engine/scene_graph/color_layer.h"
#include "engine/scene_graph/label.h"
#include "engine/scene_graph/scene.h"
#include "engine/scene_graph/sprite.h"
#include "engine/services/trace_event.h"
#include "platform/backends.h"
#include "tests/services/temp_dir.h"
#include "tests/support/fake_platform.h"

namespace {

// Trace events as "event:detail" strings.
std::vector<std::string> describe(const std::vector<engine::TraceEvent>& seen) {
    // Each field that is present is appended in the fixed order file, text, key, json, so a
    // store_set on HIGHSCORE becomes "store_set:HIGHSCORE". An event with none of the four stays a
    // bare name, as with "store_flush" and "push". Numbers such as "value" are left out, and tests
    // that care about them read the event's json.
    std::vector<std::string> out;
    for (const auto& e : seen) {
        std::string s = e.name();
        for (const char* field : {"file", "text", "key", "json"}) {
            if (e.json.contains(field)) s += ":" + e.json[field].get<std::string>();
        }
        out.push_back(s);
    }
    return out;
}

// Fixture for tests that drive one engine on a fake platform. The constructor builds the engine
// and starts recording its trace; a test then calls a service and compares events() with the
// expected list, or looks at what the fake was asked to do.
class ServicesTest : public testing::Test {
protected:
    // The default argument lets gtest construct the fixture with no arguments, while a derived
    // fixture can pass a store path of its own.
    explicit ServicesTest(std::string storeFile = "") {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        // Taken before the move below, which hands the platform to the engine. From then on this
        // pointer is a plain view into an object the engine owns.
        fake = platform.get();
        engine::EngineDef def;
        def.assetsDir = "assets";
        def.storeFile = std::move(storeFile);
        engine = std::make_unique<engine::Engine>(std::move(platform), def);
        engine->log().setQuiet(true);
        // Registered once the engine exists, so whatever is traced while it is being constructed
        // is not in seen. The tests can therefore compare the full list with just the events they
        // cause.
        engine->trace().addObserver([this](const engine::TraceEvent& e) { seen.push_back(e); });
    }

    // The trace so far, one "event:detail" string per event.
    std::vector<std::string> events() const { return describe(seen); }

    // Not owned: valid as long as engine is alive.
    testing_support::FakePlatform* fake = nullptr;
    std::unique_ptr<engine::Engine> engine;
    // Events in order of arrival. Nothing clears it during a test, so expected lists start from
    // the first recorded event.
    std::vector<engine::TraceEvent> seen;
};

// The single log line comes from preload, as its place before the first sound event shows. The two
// later plays of the missing file add sound events but no further log line and no request to the
// platform.
TEST_F(ServicesTest, EveryPlayIsTracedAndAMissingFileIsLoggedOnceAndNeverPlayed) {
    fake->setMissing("gone.mp3");
    auto& sound = engine->sound();
    sound.preload("gone.mp3");
    const unsigned first = sound.play("point1.mp3");
    // The settings are loop, pitch, pan and gain in that order, as the checks on sounds[1] below
    // show.
    const unsigned second = sound.play("point1.mp3", {true, 1.5f, -1.0f, 0.5f});
    // 0 is the result for a play that did not start; plays that did start get nonzero ids that
    // differ from each other, even for the same file.
    EXPECT_EQ(sound.play("gone.mp3"), 0u);
    EXPECT_EQ(sound.play("gone.mp3"), 0u);

    EXPECT_NE(first, 0u);
    EXPECT_NE(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"log:sound: cannot find gone.mp3", "sound:point1.mp3",
                                        "sound:point1.mp3", "sound:gone.mp3", "sound:gone.mp3"}));
    // An assertion rather than an expectation, because the lines below index both elements. Five
    // calls were made on the service, yet just the two plays of point1.mp3 reach the platform.
    ASSERT_EQ(fake->sounds.size(), 2u);
    EXPECT_EQ(fake->sounds[0].name, "point1.mp3") << "asked by asset name, not by file";
    EXPECT_FALSE(fake->sounds[0].loop);
    EXPECT_EQ(fake->sounds[0].gain, 1.0f);
    EXPECT_TRUE(fake->sounds[1].loop);
    EXPECT_EQ(fake->sounds[1].pitch, 1.5f);
    EXPECT_EQ(fake->sounds[1].pan, -1.0f);
    EXPECT_EQ(fake->sounds[1].gain, 0.5f);

    // Two sounds have been started by now, but the platform sees one pause and one resume, not one
    // per sound.
    sound.pauseAll();
    sound.resumeAll();
    EXPECT_EQ(fake->pauses, 1);
    EXPECT_EQ(fake->resumes, 1);
}

// The sink notes how many events had been recorded at the moment it ran. A count of 1 shows that
// the host event was already in the trace; 0 would mean the sink ran first or not at all.
TEST_F(ServicesTest, HostMessagesAreTracedBeforeTheSinksGetThem) {
    std::vector<std::string> got;
    std::size_t tracedBefore = 0;
    engine->host().addSink([&](const std::string& json) {
        tracedBefore = seen.size();
        got.push_back(json);
    });
    const std::string msg = R"({"calling_method_name":"LoadRate"})";
    engine->host().deliver(msg);
    EXPECT_EQ(got, std::vector<std::string>{msg});
    EXPECT_EQ(tracedBefore, 1u);
    EXPECT_EQ(events(), std::vector<std::string>{"host:" + msg});
}

// The order is checked from inside the sink: the platform's own host must have had no call when
// the sink runs, and exactly one after deliver returns.
TEST_F(ServicesTest, ThePlatformsOwnHostGetsEachMessageLastWithTheSavedRecords) {
    // Starts at a value the check cannot accept, so the expected 0 can come just from the sink
    // having run.
    std::size_t hostCallsAtSink = 99;
    engine->host().addSink([&](const std::string&) { hostCallsAtSink = fake->hostCalls.size(); });
    // No flush follows, so the map handed to the host must hold the store's current value rather
    // than what was last written out.
    engine->store().setInt("HIGHSCORE", 9);
    const std::string msg = R"({"calling_method_name":"ShowLeaderboard"})";
    engine->host().deliver(msg);
    EXPECT_EQ(hostCallsAtSink, 0u);
    ASSERT_EQ(fake->hostCalls.size(), 1u);
    EXPECT_EQ(fake->hostCalls[0].json, msg);
    EXPECT_EQ(fake->hostCalls[0].saved, (std::map<std::string, int>{{"HIGHSCORE", 9}}));
}

// Setting a value and flushing are separate events: setInt on its own brings no store_flush, which
// is why the list has exactly one.
TEST_F(ServicesTest, StoreWritesAndFlushesAndLogLinesAreTraced) {
    engine->store().setInt("HIGHSCORE", 5);
    engine->store().flush();
    engine->log().write("game state 1");
    EXPECT_EQ(events(),
              (std::vector<std::string>{"store_set:HIGHSCORE", "store_flush", "log:game state 1"}));
    // describe() keeps the key and drops the number, so the stored value is checked on the event
    // itself.
    EXPECT_EQ(seen[0].json["value"], 5);
}

// The mute request across two runs on one store file.
TEST(MuteTest, RememberedBetweenRunsAndTheGamesRecordsAreLeftAlone) {
    // Outlives the three runs below, so the file one run leaves behind is what the next one starts
    // from.
    TempDir dir;
    const std::string file = dir.file("store.json");
    // There is no MUTED key yet, so the first run also covers a store written before the player
    // ever muted.
    writeFile(file, R"({"GAMESPLAYED":2,"HIGHSCORE":7,"HIGHSCORETWO":4})");
    engine::InputEvent mute;
    mute.type = engine::InputEvent::Type::ToggleMute;

    // One run: loud, then muted by the player; plays are traced either way.
    struct Run {
        // Event names in order, with "=value" added for those that carry a key, such as
        // "store_set:MUTED=1". Log events are kept as a bare "log", so the wording of the message
        // is not pinned here.
        std::vector<std::string> events;
        std::size_t played = 0;
    };
    // Builds a new engine on the same file and destroys it on return, so the file is the one thing
    // carried from run to run. The sound is played once before the possible press and once after
    // it.
    auto run = [&](bool pressMute) {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        auto* fake = platform.get();
        engine::EngineDef def;
        def.storeFile = file;
        // The platform now belongs to this local engine and goes with it, so the count of sounds
        // has to be copied into r before the lambda returns.
        engine::Engine e(std::move(platform), def);
        e.log().setQuiet(true);
        Run r;
        e.trace().addObserver([&](const engine::TraceEvent& ev) {
            r.events.push_back(ev.name() + (ev.json.contains("key")
                                                ? ":" + ev.json["key"].get<std::string>() + "=" +
                                                      std::to_string(ev.json["value"].get<int>())
                                                : ""));
        });
        e.sound().play("point1.mp3");
        // The press is a toggle and goes in as input for one tick. With a press, one of the two
        // plays is heard whichever state the run began in: the first if it began loud, the second
        // if it began muted.
        if (pressMute) e.tick({mute});
        e.sound().play("point1.mp3");
        r.played = fake->sounds.size();
        return r;
    };

    const Run first = run(/*pressMute=*/true);
    EXPECT_EQ(first.played, 1u);  // the play after the mute is silent
    EXPECT_EQ(first.events, (std::vector<std::string>{"sound", "store_set:MUTED=1", "store_flush",
                                                      "log", "sound"}));
    // The three game records must survive unchanged beside the new key, and the file ends in a
    // newline.
    EXPECT_EQ(readFile(file), R"({"GAMESPLAYED":2,"HIGHSCORE":7,"HIGHSCORETWO":4,"MUTED":1})"
                              "\n");

    // Both plays are traced though neither is heard, and no store_set appears: reading the saved
    // setting back does not write it again.
    const Run second = run(/*pressMute=*/false);
    EXPECT_EQ(second.played, 0u);  // starts muted
    EXPECT_EQ(second.events, (std::vector<std::string>{"sound", "sound"}));

    // Begins muted from the file, so the first play is silent and the second is heard. Unmuting
    // stores 0 rather than removing the key.
    const Run third = run(/*pressMute=*/true);
    EXPECT_EQ(third.played, 1u);  // unmuted by the press
    EXPECT_EQ(readFile(file), R"({"GAMESPLAYED":2,"HIGHSCORE":7,"HIGHSCORETWO":4,"MUTED":0})"
                              "\n");
}

// The colour-blind symbols across runs on one store file: the toggle is saved under a key of its
// own and flushed, --symbols shows them without saving, and only pictures the assets have a
// variant of are drawn from it; the scene's nodes keep their texture names.
TEST(SymbolsTest, RememberedBetweenRunsAndOnlyPicturesWithAVariantChange) {
    // Shared by the five runs below, which build on each other: their order matters, since each
    // one reads the SYMBOLS value left by those before it.
    TempDir dir;
    const std::string file = dir.file("store.json");
    writeFile(file, R"({"GAMESPLAYED":2,"HIGHSCORE":7,"HIGHSCORETWO":4})");
    engine::InputEvent toggle;
    toggle.type = engine::InputEvent::Type::ToggleSymbols;

    // What one run leaves for the checks: the textures drawn, the writes and log lines, and the
    // name the ball's node still holds after drawing.
    struct Run {
        std::vector<std::string> drawn;   // sprite textures of the draw list
        std::vector<std::string> writes;  // store and log events
        std::string nodeTexture;
    };
    // One run with a new engine on the shared file: pressS sends the toggle as input, flag sets
    // the engine's symbols option, and the draw list is taken after a single tick.
    auto run = [&](bool pressS, bool flag) {
        auto platform = std::make_unique<testing_support::FakePlatform>();
        // Takes away the variant of shadow.png alone, which makes it the picture that must stay
        // the same when symbols are on. It has to be done while the platform is still in our
        // hands.
        platform->setMissing("symbols/shadow.png");
        engine::EngineDef def;
        def.storeFile = file;
        def.symbols = flag;
        engine::Engine e(std::move(platform), def);
        e.log().setQuiet(true);
        Run r;
        e.trace().addObserver([&](const engine::TraceEvent& ev) {
            // Events of other kinds, such as the scene's push, are passed over, so an empty list
            // means that nothing was stored, flushed or logged.
            if (ev.name() == "store_set") {
                r.writes.push_back(ev.json["key"].get<std::string>() + "=" +
                                   std::to_string(ev.json["value"].get<int>()));
            } else if (ev.name() == "store_flush") {
                r.writes.push_back("flush");
            } else if (ev.name() == "log") {
                r.writes.push_back(ev.json["text"].get<std::string>());
            }
        });
        auto scene = engine::Scene::create(e, {"S"});
        // The scene owns the sprite. The pointer stays usable after the scene is moved into the
        // director, which holds it for the rest of the run.
        auto* ball = scene->addChild(engine::Sprite::create(e, "green.png"));
        scene->addChild(engine::Sprite::create(e, "shadow.png"));
        e.director().runWithScene(std::move(scene));
        // Both branches name the vector type because a conditional expression cannot have bare
        // braced lists as its operands.
        e.tick(pressS ? std::vector<engine::InputEvent>{toggle}
                      : std::vector<engine::InputEvent>{});
        for (const engine::DrawCommand& c : e.buildDrawList().commands) {
            if (c.kind == engine::DrawCommand::Kind::Sprite) r.drawn.push_back(c.texture);
        }
        // Read after the draw list was built, so it would show if drawing had written the
        // variant's name into the node.
        r.nodeTexture = ball->texture();
        return r;
    };
    const std::vector<std::string> plain{"green.png", "shadow.png"};
    const std::vector<std::string> symbols{"symbols/green.png", "shadow.png"};
    // Has no braces, so the checks below can put a SYMBOLS entry after the records. Comparing the
    // whole file shows that the records came through untouched.
    const std::string records = R"("GAMESPLAYED":2,"HIGHSCORE":7,"HIGHSCORETWO":4)";

    const Run first = run(/*pressS=*/false, /*flag=*/false);
    EXPECT_EQ(first.drawn, plain);
    EXPECT_TRUE(first.writes.empty());

    // The toggle takes effect in the tick that receives it, so the draw list built straight after
    // already has the variant. The value is stored and flushed before the log line.
    const Run pressed = run(true, false);
    EXPECT_EQ(pressed.drawn, symbols);
    EXPECT_EQ(pressed.nodeTexture, "green.png");
    EXPECT_EQ(pressed.writes, (std::vector<std::string>{"SYMBOLS=1", "flush", "symbols: on"}));
    EXPECT_EQ(readFile(file), "{" + records + ",\"SYMBOLS\":1}\n");

    // Neither a press nor the flag: the symbols can come just from the SYMBOLS=1 saved by the run
    // before.
    const Run next = run(false, false);
    EXPECT_EQ(next.drawn, symbols) << "remembered";
    EXPECT_TRUE(next.writes.empty());

    const Run off = run(true, false);
    EXPECT_EQ(off.drawn, plain);
    EXPECT_EQ(off.writes, (std::vector<std::string>{"SYMBOLS=0", "flush", "symbols: off"}));

    // The file holds SYMBOLS 0 from the run before, so this also shows that the flag wins over a
    // saved "off". The 0 must still be there afterwards.
    const Run flagged = run(false, true);
    EXPECT_EQ(flagged.drawn, symbols) << "--symbols";
    EXPECT_TRUE(flagged.writes.empty());
    EXPECT_EQ(readFile(file), "{" + records + ",\"SYMBOLS\":0}\n") << "the flag is not saved";
}

// A symbol picture that is missing or cannot be read is drawn plain and logged once, naming the
// file, however often it is drawn and however often the symbols are turned off and on.
TEST(SymbolsTest, AMissingOrUnreadableSymbolPictureIsDrawnPlainAndLoggedOnce) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing. It runs
        // before the engine takes the platform over.
        void (*spoil)(testing_support::FakePlatform&);
        // The full log line expected, which tells the two causes apart and names both the variant
        // and the picture drawn in its place.
        std::string line;
    };
    const Case cases[] = {
        {"missing", [](testing_support::FakePlatform& p) { p.setMissing("symbols/green.png"); },
         "symbols: no picture symbols/green.png; drawing green.png without it"},
        {"unreadable",
         [](testing_support::FakePlatform& p) { p.serve("symbols/green.png", "not a PNG"); },
         "symbols: cannot read symbols/green.png; drawing green.png without it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto platform = std::make_unique<testing_support::FakePlatform>();
        c.spoil(*platform);
        engine::EngineDef def;
        def.symbols = true;
        engine::Engine e(std::move(platform), def);
        e.log().setQuiet(true);
        std::vector<std::string> logged;
        e.trace().addObserver([&](const engine::TraceEvent& ev) {
            if (ev.name() == "log") logged.push_back(ev.json["text"].get<std::string>());
        });
        auto scene = engine::Scene::create(e, {"S"});
        // Two sprites share the spoiled picture, so logging per node would give two lines. red.png
        // has a usable variant and shows that one bad picture does not turn the symbols off for
        // the others.
        scene->addChild(engine::Sprite::create(e, "green.png"));
        scene->addChild(engine::Sprite::create(e, "green.png"));
        scene->addChild(engine::Sprite::create(e, "red.png"));
        e.director().runWithScene(std::move(scene));
        std::vector<std::string> drawn;
        for (int frame = 0; frame < 3; ++frame) {
            // Before the second frame the symbols go off, a plain list is built, and they come
            // back on. If switching made the engine forget the failure, the line would be logged
            // again.
            if (frame == 1) {
                e.setSymbols(false);
                e.buildDrawList();
                e.setSymbols(true);
            }
            e.tick({});
            // Keeps the last frame alone, so the check below is on what is drawn after the
            // off-and-on.
            drawn.clear();
            for (const engine::DrawCommand& d : e.buildDrawList().commands) {
                if (d.kind == engine::DrawCommand::Kind::Sprite) drawn.push_back(d.texture);
            }
        }
        EXPECT_EQ(drawn, (std::vector<std::string>{"green.png", "green.png", "symbols/red.png"}));
        EXPECT_EQ(std::count(logged.begin(), logged.end(), c.line), 1)
            << testing::PrintToString(logged);
        // Rules out other lines too. In particular, setSymbols logs nothing itself, unlike the key
        // press in the test above with its "symbols: on".
        EXPECT_EQ(logged.size(), 1u) << testing::PrintToString(logged);
    }
}

// Runs the fixture on a store path that cannot be written, so that a flush fails in a real file
// system.
class StoreInEngineTest : public ServicesTest {
protected:
    // "plain" is an ordinary file, so a path that treats it as a folder cannot be opened. The
    // function is static because the constructor calls it before the base class exists, and the
    // static TempDir gives the same path on each call.
    static std::string blockedPath() {
        static TempDir dir;
        writeFile(dir.file("plain"), "x");
        return dir.file("plain/store.json");
    }
    StoreInEngineTest() : ServicesTest(blockedPath()) {}
};

TEST_F(StoreInEngineTest, AFailedFlushIsTracedThenLogged) {
    EXPECT_FALSE(engine->store().flush());
    const auto ev = events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0], "store_flush");
    // rfind with position 0 matches at the start or not at all, so this is a prefix test. Whatever
    // follows the path in the message is left open.
    EXPECT_EQ(ev[1].rfind("log:store: could not write " + blockedPath(), 0), 0u) << ev[1];
}

// Services and backends are handed their engine's log, trace and platform when it is made, so
// an engine that is not the most recently made one still reports to itself.
struct QuietEngine {
    // The observer keeps this, so the object has to stay where it was constructed and must not be
    // moved.
    explicit QuietEngine(std::unique_ptr<engine::Platform> platform, const std::string& assets) {
        engine::EngineDef def;
        def.assetsDir = assets;
        engine = std::make_unique<engine::Engine>(std::move(platform), def);
        engine->log().setQuiet(true);
        engine->trace().addObserver([this](const engine::TraceEvent& e) { seen.push_back(e); });
    }
    std::unique_ptr<engine::Engine> engine;
    std::vector<engine::TraceEvent> seen;
};

// Engine a is exercised after two more engines have been made. A service that reported to the
// newest engine would leave a gap in a's list and an entry in b's.
TEST(TwoEngines, EachEnginesServicesAndBackendReportToItWhicheverWasMadeLast) {
    auto fakeA = std::make_unique<testing_support::FakePlatform>();
    testing_support::FakePlatform* fake = fakeA.get();
    fake->setMissing("gone.png");
    QuietEngine a(std::move(fakeA), "assets-a");
    TempDir dir;
    // Its assets folder is the empty temporary one, so the picture drawn below is sure to be
    // missing and the path in the log can be recognised.
    QuietEngine headless(platform::createHeadlessPlatform({}), dir.path());
    QuietEngine b(std::make_unique<testing_support::FakePlatform>(), "assets-b");

    engine::Engine& e = *a.engine;
    // One call per service, each leaving exactly one event in the list below, in the same order.
    e.sound().play("point1.mp3");
    e.host().deliver("{}");
    e.store().setInt("GAMESPLAYED", 1);
    e.textures().sizeOf("gone.png");
    e.shapes().createBody("heptagon9");
    e.director().end();
    EXPECT_EQ(
        describe(a.seen),
        (std::vector<std::string>{"sound:point1.mp3", "host:{}", "store_set:GAMESPLAYED",
                                  "log:texture: cannot read gone.png",
                                  "log:shape file (none loaded): unknown body heptagon9", "exit"}));
    ASSERT_EQ(fake->sounds.size(), 1u);
    EXPECT_EQ(fake->sounds[0].name, "point1.mp3");
    // The platform itself was given a's log and assets folder, and making the later engines did
    // not replace them.
    EXPECT_EQ(fake->link().log, &e.log());
    EXPECT_EQ(fake->link().assetsDir, "assets-a");

    // The headless backend's drawing finds pictures in its engine's folder and logs there (a
    // build without SDL draws nothing and says so there).
    engine::DrawList frame;
    frame.visibleSize = {750, 1334};
    engine::DrawCommand picture;
    picture.texture = "missing.png";
    picture.size = {10, 10};
    frame.commands.push_back(picture);
    const bool drawn = headless.engine->platform().screenshot(frame, dir.file("shot.png"));
    const std::vector<std::string> logged = describe(headless.seen);
    // One line is expected with or without SDL; what it says differs, and so does the result of
    // screenshot.
    ASSERT_EQ(logged.size(), 1u);
    if (TILT_DRAWS_SCREENSHOTS) {
        // A missing picture does not make the screenshot fail: it is logged and the call still
        // succeeds.
        EXPECT_TRUE(drawn);
        EXPECT_EQ(logged[0].rfind("log:draw: cannot load picture missing.png (", 0), 0u)
            << logged[0];
        EXPECT_NE(logged[0].find(dir.file("missing.png")), std::string::npos) << logged[0];
    } else {
        EXPECT_FALSE(drawn);
        EXPECT_EQ(logged[0],
                  "log:screenshot: this build draws no screenshots: it was built without SDL");
    }

    // b was made last and nothing was asked of it, so anything recorded here would have leaked
    // from another engine.
    EXPECT_TRUE(b.seen.empty()) << testing::PrintToString(describe(b.seen));
}

// A layer whose own code plays a sound on a timer, through its engine, as the scenes do.
class Chime : public engine::ColorLayer {
public:
    using ColorLayer::ColorLayer;
    // The callback looks up engine() when it fires, not when it is scheduled. It captures the file
    // pointer and not the text, so the name must outlive the timer, as the string literals used
    // below do.
    void chimeIn(float seconds, const char* file) {
        scheduleOnce("chime", seconds, [this, file](float) { engine().sound().play(file); });
    }
};

// Nodes are made with their engine and stay with it: a sprite of engine a given its texture after
// engine b was made reads a's picture, a missing picture or font is logged by the engine whose
// node asked, and scenes ticking in turn play their sounds on their own engine's platform.
TEST(TwoEngines, NodesSizeLogAndSoundInTheEngineTheyWereMadeWith) {
    auto fakeA = std::make_unique<testing_support::FakePlatform>();
    testing_support::FakePlatform* platformA = fakeA.get();
    // Gives the picture a known size in a's platform, while b's platform lacks it altogether. The
    // sprite's size then tells which of the two was asked.
    platformA->setImageSize("red.png", {30, 40});
    QuietEngine a(std::move(fakeA), "assets-a");
    engine::Engine& ea = *a.engine;
    auto spriteA = engine::Sprite::create(ea);
    auto labelA = engine::Label::createWithTTF(ea, "", "Avenir.ttf", 20);

    auto fakeB = std::make_unique<testing_support::FakePlatform>();
    testing_support::FakePlatform* platformB = fakeB.get();
    platformB->setMissing("red.png");
    platformB->setMissing("Avenir.ttf");
    QuietEngine b(std::move(fakeB), "assets-b");
    engine::Engine& eb = *b.engine;
    auto spriteB = engine::Sprite::create(eb, "red.png");
    auto labelB = engine::Label::createWithTTF(eb, "abc", "Avenir.ttf", 20);

    // Given their texture and text after b was made.
    spriteA->setTexture("red.png");
    // Three characters at 10 each give the width of 30 checked below. b cannot read this font, so
    // measuring through b would have given 0.
    labelA->setString("abc");
    EXPECT_EQ(spriteA->texture(), "red.png");
    EXPECT_EQ(spriteA->contentSize().width, 30.0f);
    EXPECT_EQ(spriteA->contentSize().height, 40.0f);
    EXPECT_EQ(labelA->contentSize().width, 30.0f);  // 0.5 x 20 per character
    // A texture that cannot be read leaves the sprite without a name and with no size.
    EXPECT_EQ(spriteB->texture(), "");
    EXPECT_EQ(spriteB->contentSize().width, 0.0f);
    EXPECT_EQ(labelB->contentSize().width, 0.0f);
    EXPECT_EQ(describe(a.seen), std::vector<std::string>{});
    EXPECT_EQ(describe(b.seen), (std::vector<std::string>{"log:texture: cannot read red.png",
                                                          "log:font: cannot read Avenir.ttf"}));

    // One scene in each, ticked in turn; each layer's timer plays through its own engine.
    const struct {
        // The delays and sounds differ between the engines, so a timer or a play that crossed over
        // would show in the names below.
        engine::Engine* e;
        float seconds;
        const char* sound;
    } runs[] = {{&ea, 0.25f, "point1.mp3"}, {&eb, 0.1f, "point2.mp3"}};
    for (const auto& r : runs) {
        auto scene = engine::Scene::create(*r.e, {"S"});
        // addChild passes the layer to the scene and returns a pointer of its own type, which is
        // why chimeIn can be called on the result.
        scene->addChild(std::make_unique<Chime>(*r.e))->chimeIn(r.seconds, r.sound);
        r.e->director().runWithScene(std::move(scene));
    }
    // Twenty ticks must cover the longer delay of 0.25 s, so a default tick has to be at least
    // 0.0125 s. Ticking in turn means each engine runs while the other is halfway through its own
    // timer.
    for (int frame = 0; frame < 20; ++frame) {
        ea.tick();
        eb.tick();
    }
    ASSERT_EQ(platformA->sounds.size(), 1u);
    EXPECT_EQ(platformA->sounds[0].name, "point1.mp3");
    ASSERT_EQ(platformB->sounds.size(), 1u);
    EXPECT_EQ(platformB->sounds[0].name, "point2.mp3");
    EXPECT_EQ(describe(a.seen), (std::vector<std::string>{"push", "sound:point1.mp3"}));
    // The two lines from making b's sprite and label are still at the front, since seen keeps
    // everything from the start.
    EXPECT_EQ(describe(b.seen), (std::vector<std::string>{"log:texture: cannot read red.png",
                                                          "log:font: cannot read Avenir.ttf",
                                                          "push", "sound:point2.mp3"}));
}

}  // namespace
