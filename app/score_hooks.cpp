#include "app/score_hooks.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "game/modes.h"

namespace app {

void ScoreHooks::attach(engine::Engine& engine, game::Game& game,
                        std::function<std::string()> lastLostGame) {
    game_ = &game;
    armed_ = false;
    lastLostGame_ = std::move(lastLostGame);
    engine.host().addSink([this](const std::string& json) { heard(json); });
    game.addListener([this](const game::GameEvent& event) {
        const auto* lost = std::get_if<game::GameLost>(&event);
        if (lost != nullptr && !lost->ended) armed_ = true;
    });
}

void ScoreHooks::heard(const std::string& json) {
    const nlohmann::json m = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!m.is_object() || !m.contains("calling_method_name")) return;
    const nlohmann::json& name = m["calling_method_name"];
    if (name == "ShowLeaderboard" && def_.modeShown && game_ != nullptr) {
        const Mode* mode = currentMode(game_->universal());
        def_.modeShown(mode != nullptr ? mode->state : 0);
    }
}

void ScoreHooks::collect(engine::Engine&, int, std::vector<engine::InputEvent>&) {
    if (!armed_) return;
    // Cleared before the call, so several messages before one collect() send one replay.
    armed_ = false;
    if (def_.submit && lastLostGame_) {
        const std::string replay = lastLostGame_();
        if (!replay.empty()) def_.submit(replay);
    }
}

}  // namespace app
