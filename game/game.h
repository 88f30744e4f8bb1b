// One run's game state: the shared values the scenes read and write (Universal), the listeners
// of the typed game events (game/game_events.h) and where each game's seed comes from. The run
// owns one (app::GameRun, or a test, or one verification) and hands it to the application and
// the scenes with the engine, as the engine hands a scene its physics world: two runs, on one
// thread or on many, never share a value.
//
// Invariants:
// - Universal starts all zero; nothing but the scenes of this run writes it.
// - Listeners are called in the order they were added, each event in the frame it happens; one
//   removed (even from inside a listener) is not called again.
// - The game state must outlive the engine whose scenes it is handed (they hold it by reference).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "game/game_events.h"
#include "game/universal.h"

namespace game {

using GameListener = std::function<void(const GameEvent& event)>;

// A game's seed for the engine's random source, asked once as each game starts; `freeLife`:
// the game continues a lost game's score (REWARD_USED), else it is a fresh game.
using SeedSource = std::function<std::uint32_t(bool freeLife)>;

struct GameDef {
    // Where each game's seed comes from; unset (the default): a game goes on from the random
    // source's state as it stands.
    SeedSource seeds;
};

class Game {
public:
    explicit Game(GameDef def = {});
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // The shared values of this run's scenes.
    Universal& universal() { return universal_; }
    const Universal& universal() const { return universal_; }

    // Calls `listener` with every event from now on; answers an id for removeListener().
    std::size_t addListener(GameListener listener);
    // Stops calling the listener of `id` (from addListener); an unknown id does nothing.
    void removeListener(std::size_t id);
    // Hands `event` to the listeners (the scenes call this).
    void emit(const GameEvent& event);

    // The seed the game now starting plays from; none when the run gives no seed source.
    std::optional<std::uint32_t> nextSeed();

    // What to keep of the game in progress when the run ends during it (the back key): the play
    // scene running a game sets it, and clears it (null) once the game is over or the scene
    // goes. Default none.
    void setGameInProgress(std::function<void()> keep) { inProgress_ = std::move(keep); }
    // Keeps the game in progress, if any, once (the back key calls it before the run ends).
    void keepGameInProgress() {
        if (auto keep = std::exchange(inProgress_, nullptr)) keep();
    }

private:
    struct Entry {
        std::size_t id;
        GameListener listener;  // null once removed while an event was being handed out
    };

    Universal universal_{};
    SeedSource seeds_;
    std::function<void()> inProgress_;
    std::vector<Entry> listeners_;
    std::size_t nextId_ = 1;
    int emitting_ = 0;  // depth of emit() calls under way
};

}  // namespace game
