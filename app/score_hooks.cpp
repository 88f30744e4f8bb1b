/*
 * Turns host messages into calls on the client: a request for the list is passed on at once, while
 * a submitted score sets a flag that the next collect() acts on.
 */
#include "app/score_hooks.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "game/modes.h"

namespace app {

void ScoreHooks::attach(engine::Engine& engine, std::function<std::string()> lastLostGame) {
    lastLostGame_ = std::move(lastLostGame);
    engine.host().addSink([this](const std::string& json) { heard(json); });
}

void ScoreHooks::heard(const std::string& json) {
    // Text that does not parse yields a discarded value, which is no object, so it is ignored
    // without an exception.
    const nlohmann::json m = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!m.is_object() || !m.contains("calling_method_name")) return;
    const nlohmann::json& name = m["calling_method_name"];
    if (name == "SubmitScore") {
        armed_ = true;
    } else if (name == "ShowLeaderboard" && def_.modeShown) {
        const Mode* mode = currentMode();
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
