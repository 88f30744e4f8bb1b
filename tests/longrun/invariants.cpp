#include "tests/longrun/invariants.h"

#include <nlohmann/json.hpp>
#include <variant>

#include "engine/services/trace_event.h"
#include "game/universal.h"

namespace longrun {
namespace {

// Which mode's point sound `file` is: 0, 1, or -1 for any other sound.
int pointSoundMode(const std::string& file) {
    if (file == "point1.mp3" || file == "point2.mp3") return 0;
    if (file == "point1mode1.mp3" || file == "point2mode1.mp3") return 1;
    return -1;
}

// Compared with the scene field of push events; if the play name stopped matching, rising scores
// would be reported as outside the play scene.
constexpr const char* kPlay = "GameScene";
constexpr const char* kResults = "GameOver";

}  // namespace

InvariantChecker::InvariantChecker(engine::Engine& engine, game::Game& game)
    : engine_(engine), u_(game.universal()) {
    engine_.trace().addObserver([this](const engine::TraceEvent& e) { onTrace(e); });
    engine_.host().addSink([this](const std::string& json) { hostTexts_.push_back(json); });
    game.addListener([this](const game::GameEvent& e) { onGame(e); });
}

void InvariantChecker::onGame(const game::GameEvent& event) {
    gameEvents_.push_back(event);
}

void InvariantChecker::checkGameEvents(int mode, const int scores[2], const int saved[2]) {
    int started = 0;
    int points = 0;
    int lost = 0;
    for (const game::GameEvent& event : gameEvents_) {
        if (std::holds_alternative<game::GameStarted>(event)) ++started;
        if (const auto* p = std::get_if<game::PointScored>(&event)) {
            ++points;
            if (p->mode != mode) fail("a point event of mode " + std::to_string(p->mode));
        }
        if (const auto* l = std::get_if<game::GameLost>(&event)) {
            ++lost;
            const int m = l->mode == 1 ? 1 : 0;
            if (l->mode != mode || l->score != scores[m])
                fail("lost event says mode " + std::to_string(l->mode) + " score " +
                     std::to_string(l->score) + ", the game was mode " + std::to_string(mode) +
                     " score " + std::to_string(scores[m]));
            if (l->newBest != (saved[m] > bestSaved_[m] && saved[m] == l->score))
                fail("lost event's new best does not match the saved best");
        }
    }
    if (started != pushesPlay_)
        fail(std::to_string(started) + " start events with " + std::to_string(pushesPlay_) +
             " play scenes");
    if (lost != pushesResults_)
        fail(std::to_string(lost) + " lost events with " + std::to_string(pushesResults_) +
             " results scenes");
    const int sounds = mode == 0 || mode == 1 ? pointSounds_[mode] : 0;
    if (points != sounds)
        fail(std::to_string(points) + " point events with " + std::to_string(sounds) +
             " point sounds");
    gameEvents_.clear();
}

void InvariantChecker::onTrace(const engine::TraceEvent& event) {
    const std::string name = event.name();
    if (name == "sound") {
        // An event without a file gives an empty name, which maps to -1 and must not index
        // pointSounds_.
        const int mode = pointSoundMode(event.json.value("file", ""));
        if (mode >= 0) ++pointSounds_[mode];
    } else if (name == "push") {
        scene_ = event.json.value("scene", "");
        if (scene_ == kPlay) ++pushesPlay_;
        if (scene_ == kResults) ++pushesResults_;
    }
}

bool InvariantChecker::validHostMessage(const std::string& json, std::string& why) {
    // With exceptions turned off, a parse error comes back as a discarded value.
    const nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded()) {
        why = "not JSON";
        return false;
    }
    if (!j.is_object()) {
        why = "not an object";
        return false;
    }
    const auto name = j.find("calling_method_name");
    if (name == j.end() || !name->is_string() || name->get<std::string>().empty()) {
        why = "no calling_method_name string";
        return false;
    }
    // The name is already found, so a size of two leaves exactly one other key.
    if (j.size() > 2) {
        why = "unexpected keys";
        return false;
    }
    if (j.size() == 2) {
        const auto params = j.find("calling_method_params");
        if (params == j.end() || !params->is_object()) {
            why = "second key is not a calling_method_params object";
            return false;
        }
        for (const auto& [key, value] : params->items()) {
            if (!value.is_string()) {
                why = "parameter " + key + " is not a string";
                return false;
            }
        }
    }
    // One compact text: no spaces, nothing after the object.
    if (j.dump() != json) {
        // dump() writes keys in sorted order, so swapped or repeated keys end up here too.
        why = "not compact";
        return false;
    }
    return true;
}

void InvariantChecker::fail(const std::string& what) {
    ++failures_;
    // Later failures still count, but their text is dropped to keep a long run's memory bounded.
    if (first_.size() < 20) first_.push_back("frame " + std::to_string(frame_) + ": " + what);
}

void InvariantChecker::afterFrame() {
    const std::string startedIn = sceneAtFrameStart_;
    const int scores[2] = {u_.SCORE, u_.SCORETWO};
    const int mode = u_.GAME_STATE;
    engine::Store& store = engine_.store();
    const int saved[2] = {store.getInt(kKeyHighScore), store.getInt(kKeyHighScoreTwo)};
    const int played = store.getInt(kKeyGamesPlayed);

    if (mode != 0 && mode != 1) fail("GAME_STATE is " + std::to_string(mode));
    for (int m = 0; m < 2; ++m) {
        const int d = scores[m] - score_[m];
        const std::string which = "mode " + std::to_string(m) + " score ";
        if (d > 0) {
            if (startedIn != kPlay) {
                fail(which + "rose outside the play scene");
            } else if (m != mode) {
                fail(which + "rose while mode " + std::to_string(mode) + " was played");
            } else if (d != pointSounds_[m]) {
                fail(which + "rose by " + std::to_string(d) + " with " +
                     std::to_string(pointSounds_[m]) + " point sounds");
            }
        } else if (d == 0 && startedIn == kPlay && m == mode && pointSounds_[m] > 0) {
            fail(which + "did not rise with a point sound");
        } else if (d < 0 && (scores[m] != 0 || pushesPlay_ == 0)) {
            fail(which + "fell to " + std::to_string(scores[m]) + " without a new game");
        }
        if (pointSounds_[m] > 0 && startedIn == kPlay && m != mode)
            fail("a mode " + std::to_string(m) + " point sound in a mode " + std::to_string(mode) +
                 " game");
        if (saved[m] < bestSaved_[m])
            fail("saved best of mode " + std::to_string(m) + " went down from " +
                 std::to_string(bestSaved_[m]) + " to " + std::to_string(saved[m]));
    }
    points_ += startedIn == kPlay ? pointSounds_[mode == 1 ? 1 : 0] : 0;

    if (pushesPlay_ > 0) {
        gameScenePushes_ += pushesPlay_;
        lostThisGame_ = false;
        if (u_.GAME_OVER) fail("GAME_OVER still set in a new game");
    }
    const bool rose = !gameOver_ && u_.GAME_OVER;
    if (gameOver_ && !u_.GAME_OVER && pushesPlay_ == 0)
        fail("GAME_OVER cleared without a new game");
    if (rose != (pushesResults_ > 0))
        fail(rose ? "GAME_OVER set without a results scene"
                  : "results scene pushed without GAME_OVER being set");
    if (pushesResults_ > 1) fail("two results scenes in one frame");
    if (pushesResults_ > 0) {
        gameOverPushes_ += pushesResults_;
        if (lostThisGame_) fail("a second loss in one game");
        lostThisGame_ = true;
        if (u_.HIGH_SCORE < u_.SCORE || u_.HIGH_SCORETWO < u_.SCORETWO)
            fail("best score below the score after a loss");
        if (saved[0] != u_.HIGH_SCORE || saved[1] != u_.HIGH_SCORETWO)
            fail("saved best differs from the shown best after a loss");
    }
    if (played - gamesPlayed_ != pushesResults_)
        fail("games played rose by " + std::to_string(played - gamesPlayed_) + " with " +
             std::to_string(pushesResults_) + " losses");

    checkGameEvents(mode, scores, saved);

    for (const std::string& text : hostTexts_) {
        std::string why;
        if (!validHostMessage(text, why)) fail("host message " + text + ": " + why);
    }
    hostMessages_ += static_cast<int>(hostTexts_.size());

    // Ready for the next frame.
    score_[0] = scores[0];
    score_[1] = scores[1];
    gameOver_ = u_.GAME_OVER;
    bestSaved_[0] = saved[0];
    bestSaved_[1] = saved[1];
    gamesPlayed_ = played;
    pointSounds_[0] = pointSounds_[1] = 0;
    pushesPlay_ = pushesResults_ = 0;
    hostTexts_.clear();
    sceneAtFrameStart_ = scene_;
    ++frame_;
}

}  // namespace longrun
