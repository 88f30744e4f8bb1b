// The typed game events, as the scenes emit them through the run's game state: a game started
// (fresh or on a free life), its points, its loss with whether it set a new best, the free life
// taken on the results screen; and the mode button ending a free life's chance.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "scenes/results/game_over.h"
#include "tests/game/game_env.h"

using game_test::Game;

namespace {

// "started M S" (+ " free_life"), "point M S", "lost M S" (+ " new_best"), "free_life M S".
std::string describe(const game::GameEvent& event) {
    struct Text {
        std::string operator()(const game::GameStarted& e) const {
            return "started " + numbers(e.mode, e.score) + (e.freeLife ? " free_life" : "");
        }
        std::string operator()(const game::PointScored& e) const {
            return "point " + numbers(e.mode, e.score);
        }
        std::string operator()(const game::GameLost& e) const {
            return "lost " + numbers(e.mode, e.score) + (e.newBest ? " new_best" : "");
        }
        std::string operator()(const game::FreeLifeUsed& e) const {
            return "free_life " + numbers(e.mode, e.score);
        }
        static std::string numbers(int mode, int score) {
            return std::to_string(mode) + " " + std::to_string(score);
        }
    };
    return std::visit(Text{}, event);
}

// The events since the last call, described.
std::vector<std::string> take(Game& g) {
    std::vector<std::string> out;
    for (const game::GameEvent& e : g.gameEvents) out.push_back(describe(e));
    g.gameEvents.clear();
    return out;
}

// Runs frames until the results scene shows (a ball left to fall scores its first landing and
// misses the next); null if it never does.
GameOver* untilResults(Game& g) {
    for (int i = 0; i < 900; ++i) {
        if (auto* results = game_test::layerOf<GameOver>(g.director().runningScene())) {
            return results;
        }
        g.ticks(1);
    }
    return nullptr;
}

using Strings = std::vector<std::string>;

TEST(GameEvents, AGameStartsScoresAndIsLostAndAFreeLifeContinuesIt) {
    Game g;
    ASSERT_TRUE(g.launched);
    EXPECT_EQ(take(g), Strings{}) << "the title plays no game";
    g.startGame();
    GameOver* results = untilResults(g);
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(take(g), (Strings{"started 0 0", "point 0 1", "lost 0 1 new_best"}));

    results->menuLifeCallback(nullptr);
    results->menuRestartCallback(nullptr);
    EXPECT_EQ(take(g), (Strings{"free_life 0 1", "started 0 1 free_life"}));
    ASSERT_NE(untilResults(g), nullptr);
    EXPECT_EQ(take(g), (Strings{"point 0 2", "lost 0 2 new_best"}));

    // A third game from 0 does not reach the best of 2.
    game_test::layerOf<GameOver>(g.director().runningScene())->menuRestartCallback(nullptr);
    ASSERT_NE(untilResults(g), nullptr);
    EXPECT_EQ(take(g), (Strings{"started 0 0", "point 0 1", "lost 0 1"}));
}

TEST(GameEvents, TheModeButtonEndsAFreeLifesChance) {
    struct Case {
        const char* what;
        int modePresses;
        Strings afterRestart;
    };
    const Case cases[] = {
        {"to the other mode", 1, {"free_life 0 1", "started 1 0"}},
        {"there and back", 2, {"free_life 0 1", "started 0 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        g.startGame();
        GameOver* results = untilResults(g);
        ASSERT_NE(results, nullptr);
        take(g);
        results->menuLifeCallback(nullptr);
        for (int i = 0; i < c.modePresses; ++i) results->menuModeCallback(nullptr);
        EXPECT_FALSE(g.universal().REWARD_USED);
        results->menuRestartCallback(nullptr);
        EXPECT_EQ(take(g), c.afterRestart);
        EXPECT_FALSE(g.universal().REWARD_PRESSED) << "a fresh game offers a free life again";
    }
}

TEST(GameEvents, AListenerMayRemoveItselfOrAddAnotherWhileAnEventIsHandedOut) {
    game::Game state;
    std::vector<std::string> heard;
    std::size_t self = 0;
    self = state.addListener([&](const game::GameEvent& e) {
        heard.push_back("once " + describe(e));
        state.removeListener(self);
        // Enough listeners that the list must grow while this one runs.
        for (int i = 0; i < 8; ++i) {
            state.addListener([&heard, i](const game::GameEvent& later) {
                if (i == 0) heard.push_back("added " + describe(later));
            });
        }
    });
    state.addListener([&](const game::GameEvent& e) { heard.push_back("always " + describe(e)); });
    state.emit(game::PointScored{0, 1});
    state.emit(game::PointScored{0, 2});
    EXPECT_EQ(heard, (Strings{"once point 0 1", "always point 0 1", "always point 0 2",
                              "added point 0 2"}));
}

}  // namespace
