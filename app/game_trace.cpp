#include "app/game_trace.h"

#include <nlohmann/json.hpp>

namespace app {

namespace {

struct Fields {
    nlohmann::ordered_json& j;
    void operator()(const game::GameStarted& e) const {
        j["mode"] = e.mode;
        j["score"] = e.score;
        j["free_life"] = e.freeLife;
    }
    void operator()(const game::PointScored& e) const {
        j["mode"] = e.mode;
        j["score"] = e.score;
    }
    void operator()(const game::GameLost& e) const {
        j["mode"] = e.mode;
        j["score"] = e.score;
        j["new_best"] = e.newBest;
    }
    void operator()(const game::FreeLifeUsed& e) const {
        j["mode"] = e.mode;
        j["score"] = e.score;
    }
};

}  // namespace

void traceGameEvents(game::Game& game, engine::Trace& trace) {
    game.addListener([&trace](const game::GameEvent& event) {
        if (!trace.wants("game")) return;
        nlohmann::ordered_json fields;
        fields["kind"] = game::kindOf(event);
        std::visit(Fields{fields}, event);
        trace.record("game", fields);
    });
}

}  // namespace app
