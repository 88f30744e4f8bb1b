/*
 * Follows the engine's trace and pairs a saved best record with the scene push after it to
 * recognise a lost game. A push of the results scene fixes the frame count, mode and score; the
 * replay text is built from these and the recorder when asked for, both for the best file and for
 * lastLost().
 */
#include "app/lost_games.h"

#include <utility>

#include "engine/services/trace_event.h"
#include "game/modes.h"
#include "runner/outputs.h"

namespace app {

LostGames::LostGames(engine::Engine& engine, const runner::Recorder& recorder,
                     std::string bestFolder)
    : engine_(engine), recorder_(recorder), folder_(std::move(bestFolder)) {
    engine_.trace().addObserver(
        [this](const engine::TraceEvent& ev) {
            const std::string name = ev.name();
            if (name == "store_set") seen(name, ev.json.value("key", ""));
            if (name == "push") seen(name, ev.json.value("scene", ""));
        },
        {"store_set", "push"});
}

std::string LostGames::bestFile(const std::string& folder, int mode) {
    return folder + "/best-" + std::to_string(mode) + ".replay";
}

// Mode 1 lost at 42 points ends the text with "#replay game 1 42".
std::string LostGames::replayOf(long frames, int mode, int score) const {
    return recorder_.text(frames) + "#replay game " + std::to_string(mode) + " " +
           std::to_string(score) + "\n";
}

// Zero frames stands for no loss; a loss in the very first tick stores 0 + 1 = 1 and so counts.
std::string LostGames::lastLost() const {
    return lostFrames_ > 0 ? replayOf(lostFrames_, lostMode_, lostScore_) : std::string();
}

void LostGames::seen(const std::string& event, const std::string& detail) {
    if (event == "store_set") {
        // The results scene saves the games played between the best record and its push.
        for (const Mode& m : kModes) {
            if (detail == m.bestKey) bestKeySet_ = detail;
        }
        return;
    }
    // Taken and cleared at every push, before the returns below, so a record saved ahead of
    // another scene cannot mark a later loss as a best game.
    const std::string key = std::exchange(bestKeySet_, "");
    const Mode* mode = currentMode();
    if (detail != "GameOver" || mode == nullptr) return;
    // The loss happens in the tick now running: the replay ends with it.
    lostFrames_ = runner::framesRun(engine_) + 1;
    lostMode_ = mode->state;
    lostScore_ = *mode->score;
    if (folder_.empty() || key != mode->bestKey) return;
    // The lost fields must be set by now, since lastLost() reads them.
    const std::string path = bestFile(folder_, mode->state);
    std::string error;
    if (!engine_.platform().persistence().replace(path, lastLost(), error)) {
        engine_.log().write("best replay: could not write " + path + " (" + error + ")");
    }
}

// "saves/a.json" gives "saves" and "a.json" gives "."; "/a.json" needs its own case, as the cut
// would leave an empty string, which means no folder.
std::string dataFolderOf(const std::string& storeFile) {
    if (storeFile.empty()) return "";
    const std::size_t slash = storeFile.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : storeFile.substr(0, slash);
}

}  // namespace app
