// The game reads its assets only through the platform, by name: on a platform that serves every
// asset from memory, with no asset folder on disk, it plays exactly as on the real asset folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "engine/dump.h"
#include "engine/engine.h"
#include "engine/services/trace_event.h"
#include "game/game.h"
#include "platform/backends.h"
#include "scenes/play/game_scene.h"
#include "tests/support/fake_platform.h"

namespace {

namespace fs = std::filesystem;

// What a run shows of its assets: every sprite of the play scene (picture, pose, size, body),
// the pictures drawn with the colour-blind symbols on, the log, and the names the platform was
// asked for (a fake platform only).
struct Seen {
    std::vector<nlohmann::json> sprites;
    std::vector<std::string> drawnWithSymbols;
    std::vector<std::string> logs;
    std::vector<std::string> asked;
};

void collectSprites(const nlohmann::json& nodes, std::vector<nlohmann::json>& out) {
    for (const nlohmann::json& n : nodes) {
        if (n["type"] == "sprite") {
            nlohmann::json s;
            for (const char* key : {"texture", "x", "y", "rotation", "width", "height", "body"}) {
                if (n.contains(key)) s[key] = n[key];
            }
            out.push_back(s);
        }
        if (n.contains("children")) collectSprites(n["children"], out);
    }
}

// The title, then the first second and a quarter of a game: the ball falls onto the green side
// at the bottom, scores and bounces back up.
Seen play(std::unique_ptr<engine::Platform> platform, const std::string& assetsDir) {
    game::Game game;
    engine::EngineDef def;
    def.seed = 5;
    def.assetsDir = assetsDir;
    engine::Engine e(std::move(platform), def);
    e.log().setQuiet(true);
    Seen seen;
    e.trace().addObserver([&](const engine::TraceEvent& ev) {
        if (ev.name() == "log") seen.logs.push_back(ev.json.value("text", ""));
    });
    const std::unique_ptr<GameApp> app = nativeStartupHook(e, game);
    EXPECT_TRUE(e.launch(app.get()));
    e.director().pushScene(GameScene::createScene(e, game));
    for (int frame = 0; frame < 75; ++frame) e.tick();
    const nlohmann::json dump = engine::dumpEngine(e);
    EXPECT_EQ(dump["stack"], nlohmann::json::array({"IntroScene", "GameScene"}));
    EXPECT_EQ(dump["universal"]["SCORE"], 1) << "the ball landed on its side";
    collectSprites(dump["scene"]["nodes"], seen.sprites);
    e.setSymbols(true);
    for (const engine::DrawCommand& c : e.buildDrawList().commands) {
        if (c.kind == engine::DrawCommand::Kind::Sprite) seen.drawnWithSymbols.push_back(c.texture);
    }
    if (auto* fake = dynamic_cast<testing_support::FakePlatform*>(&e.platform())) {
        seen.asked = fake->asked;
    }
    return seen;
}

TEST(AssetsFromMemory, TheGamePlaysAsOnTheAssetFolderAndAsksOnlyForAssetNames) {
    const Seen fromFolder = play(platform::createHeadlessPlatform({}), TILT_ASSETS_DIR);

    // Every asset file, served from memory under its name; the engine is told of a folder that
    // does not exist, so nothing it could open itself is there.
    auto fake = std::make_unique<testing_support::FakePlatform>();
    fake->servedOnly = true;
    std::set<std::string> served;
    for (const auto& entry : fs::recursive_directory_iterator(TILT_ASSETS_DIR)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        const std::string name = entry.path().lexically_relative(TILT_ASSETS_DIR).generic_string();
        fake->serve(name, bytes.str());
        served.insert(name);
    }
    ASSERT_EQ(served.count("physics/multiple.plist"), 1u);
    const Seen fromMemory = play(std::move(fake), "/nonexistent/tiltorbit-assets");

    // The seven sides took their bodies from the served shape file, the pictures their sizes
    // from the served PNGs: the same scene, the ball where the real sides sent it.
    std::size_t bodies = 0;
    for (const nlohmann::json& s : fromFolder.sprites) bodies += s.contains("body") ? 1 : 0;
    EXPECT_GE(bodies, 8u) << "seven sides and the ball";
    EXPECT_EQ(fromMemory.sprites, fromFolder.sprites);
    EXPECT_EQ(fromMemory.drawnWithSymbols, fromFolder.drawnWithSymbols);
    EXPECT_NE(std::find(fromFolder.drawnWithSymbols.begin(), fromFolder.drawnWithSymbols.end(),
                        "symbols/heptagon.png"),
              fromFolder.drawnWithSymbols.end());
    EXPECT_EQ(fromMemory.logs, fromFolder.logs);
    for (const std::string& line : fromFolder.logs) {
        EXPECT_EQ(line.find("cannot"), std::string::npos) << line;
    }

    // Asked by name only: the shape file's bytes, pictures, fonts and sounds, each one served;
    // the names that are not are the symbols' pictures looked for and not there.
    for (const char* name : {"physics/multiple.plist", "heptagon.png", "symbols/heptagon.png",
                             "Avenir-Black.ttf", "point1.mp3"}) {
        EXPECT_NE(std::find(fromMemory.asked.begin(), fromMemory.asked.end(), name),
                  fromMemory.asked.end())
            << name;
    }
    for (const std::string& name : fromMemory.asked) {
        EXPECT_TRUE(served.count(name) == 1 || name.rfind("symbols/", 0) == 0)
            << "asked for " << name << ", which is no asset name";
    }
}

}  // namespace
