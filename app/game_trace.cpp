#include "app/game_trace.h"

#include <nlohmann/json.hpp>
#include <variant>

namespace app {

void traceGameEvents(game::Game& game, engine::Trace& trace) {
    game.addListener([&trace](const game::GameEvent& event) {
        if (!trace.wants("game")) return;
        nlohmann::ordered_json fields;
        fields["kind"] = game::kindOf(event);
        // Every event names its mode and a score; two say more.
        std::visit(
            [&fields](const auto& e) {
                fields["mode"] = e.mode;
                fields["score"] = e.score;
            },
            event);
        if (const auto* s = std::get_if<game::GameStarted>(&event)) {
            fields["free_life"] = s->freeLife;
            fields["seed"] = s->seed;
        }
        if (const auto* l = std::get_if<game::GameLost>(&event)) {
            fields["new_best"] = l->newBest;
            if (l->ended) fields["ended"] = true;
        }
        trace.record("game", fields);
    });
}

}  // namespace app
