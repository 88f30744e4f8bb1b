#include "game/game.h"

#include <algorithm>
#include <utility>

namespace game {

namespace {

struct KindName {
    const char* operator()(const GameStarted&) const { return "started"; }
    const char* operator()(const PointScored&) const { return "point"; }
    const char* operator()(const GameLost&) const { return "lost"; }
    const char* operator()(const FreeLifeUsed&) const { return "free_life"; }
};

}  // namespace

const char* kindOf(const GameEvent& event) {
    return std::visit(KindName{}, event);
}

Game::Game(GameDef def) : seeds_(std::move(def.seeds)) {}

std::size_t Game::addListener(GameListener listener) {
    const std::size_t id = nextId_++;
    listeners_.push_back(Entry{id, std::move(listener)});
    return id;
}

void Game::removeListener(std::size_t id) {
    auto it = std::find_if(listeners_.begin(), listeners_.end(),
                           [id](const Entry& e) { return e.id == id; });
    if (it == listeners_.end()) return;
    // While an event is handed out the list keeps its shape; the entry goes afterwards.
    if (emitting_ > 0) {
        it->listener = nullptr;
    } else {
        listeners_.erase(it);
    }
}

void Game::emit(const GameEvent& event) {
    ++emitting_;
    // By index, each called through a copy: a listener may add another (which then hears the
    // next event, not this one) and so move the list while it runs.
    const std::size_t count = listeners_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (!listeners_[i].listener) continue;
        const GameListener listener = listeners_[i].listener;
        listener(event);
    }
    if (--emitting_ == 0) {
        listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                        [](const Entry& e) { return !e.listener; }),
                         listeners_.end());
    }
}

std::optional<std::uint32_t> Game::nextSeed() {
    if (!seeds_) return std::nullopt;
    return seeds_(universal_.REWARD_USED);
}

}  // namespace game
