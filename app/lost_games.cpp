#include "app/lost_games.h"

#include <utility>
#include <variant>

#include "runner/outputs.h"

namespace app {

LostGames::LostGames(engine::Engine& engine, game::Game& game, const runner::Recorder& recorder,
                     std::string bestFolder)
    : engine_(engine), game_(game), recorder_(recorder), folder_(std::move(bestFolder)) {
    listener_ = game_.addListener([this](const game::GameEvent& event) {
        if (const auto* l = std::get_if<game::GameLost>(&event)) lost(*l);
    });
}

LostGames::~LostGames() {
    game_.removeListener(listener_);
}

std::string LostGames::bestFile(const std::string& folder, int mode) {
    return folder + "/best-" + std::to_string(mode) + ".replay";
}

std::string LostGames::replayOf(long frames, int mode, int score) const {
    return recorder_.text(frames) + "#replay game " + std::to_string(mode) + " " +
           std::to_string(score) + "\n";
}

std::string LostGames::lastLost() const {
    return lostFrames_ > 0 ? replayOf(lostFrames_, lostMode_, lostScore_) : std::string();
}

void LostGames::lost(const game::GameLost& lost) {
    // The loss happens in the tick now running: the replay ends with it.
    lostFrames_ = runner::framesRun(engine_) + 1;
    lostMode_ = lost.mode;
    lostScore_ = lost.score;
    if (folder_.empty() || !lost.newBest) return;
    const std::string path = bestFile(folder_, lost.mode);
    std::string error;
    if (!engine_.platform().persistence().replace(path, lastLost(), error)) {
        engine_.log().write("best replay: could not write " + path + " (" + error + ")");
    }
}

std::string dataFolderOf(const std::string& storeFile) {
    if (storeFile.empty()) return "";
    const std::size_t slash = storeFile.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : storeFile.substr(0, slash);
}

}  // namespace app
