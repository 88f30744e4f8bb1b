// Hundreds of games in one process: lose, try again, lose, ... The covered play and results
// scenes must not pile up, and the process must not grow with the number of games.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "app/game_app.h"
#include "engine/engine.h"
#include "engine/scene_graph/menu.h"
#include "engine/scene_graph/scene.h"
#include "engine/services/trace_event.h"
#include "game/game.h"
#include "platform/backends.h"

namespace {

// AddressSanitizer holds freed memory back in quarantine, so the resident size says nothing under
// it; its leak check covers that build instead.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kResidentSizeMeaningful = false;
#else
constexpr bool kResidentSizeMeaningful = true;
#endif

// Resident memory of this process, bytes.
long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

engine::InputEvent touch(engine::InputEvent::Type type, engine::Vec2 at) {
    engine::InputEvent e;
    e.type = type;
    e.position = at;
    return e;
}

// The try-again button of the running results scene.
engine::Vec2 tryAgainPosition(engine::Scene& scene) {
    for (const auto& layerChild : scene.children().front()->children()) {
        if (dynamic_cast<engine::Menu*>(layerChild.get()) == nullptr) continue;
        for (const auto& item : layerChild->children()) {
            auto* button = static_cast<engine::MenuItemImage*>(item.get());
            if (button->normalImage() == "tryagain.png") return button->worldPosition();
        }
    }
    ADD_FAILURE() << "no try-again button";
    return {};
}

TEST(LongCycle, ThreeHundredGamesKeepTwoScenesAliveAndTheMemoryFlat) {
    game::Game game;
    GameApp app(game);
    engine::EngineDef def;
    def.assetsDir = TILT_ASSETS_DIR;
    engine::Engine engine(platform::createHeadlessPlatform(platform::HeadlessDef{}), def);
    engine.log().setQuiet(true);
    int games = 0;
    engine.trace().addObserver([&](const engine::TraceEvent& e) {
        if (e.name() == "push" && e.json["scene"] == "GameOver") ++games;
    });
    ASSERT_TRUE(engine.launch(&app));

    const engine::Vec2 centre{375.0f, 667.0f};
    engine.tick({touch(engine::InputEvent::Type::TouchDown, centre),
                 touch(engine::InputEvent::Type::TouchUp, centre)});

    long residentAt50 = 0;
    int mostLive = 0;
    int framesOnResults = 0;
    int lastGames = 0;
    int framesThisGame = 0;
    while (games < 300) {
        engine::Scene* running = engine.director().runningScene();
        std::vector<engine::InputEvent> input;
        if (running->name() == "GameOver" && ++framesOnResults == 40) {
            const engine::Vec2 at = tryAgainPosition(*running);
            input = {touch(engine::InputEvent::Type::TouchDown, at),
                     touch(engine::InputEvent::Type::TouchUp, at)};
        }
        engine.tick(input);
        ASSERT_FALSE(engine.ended());
        mostLive = std::max(mostLive, engine.director().liveScenes());
        if (games != lastGames) {
            lastGames = games;
            framesOnResults = 0;
            framesThisGame = 0;
            if (games == 50) residentAt50 = residentBytes();
        }
        ASSERT_LT(++framesThisGame, 2000) << "game " << games + 1 << " does not end";
    }
    const long growth = residentBytes() - residentAt50;

    EXPECT_EQ(mostLive, 2);  // the title scene and the running one, after every frame
    EXPECT_EQ(engine.director().stackNames().size(), 2u + 2u * 300u - 1u);
    EXPECT_EQ(game.universal().GAMESPLAYED, 300);
    if (kResidentSizeMeaningful) {
        EXPECT_LT(growth, 2L * 1024 * 1024)
            << "resident memory grew by " << growth << " bytes between game 50 and game 300";
    }
}

}  // namespace
