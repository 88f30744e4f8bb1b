#include "app/lost_games.h"

#include <utility>
#include <variant>

#include "game/universal_record.h"
#include "runner/outputs.h"

namespace app {

LostGames::LostGames(engine::Engine& engine, game::Game& game, LostGamesDef def)
    : engine_(engine), game_(game), def_(std::move(def)) {
    listener_ = game_.addListener([this](const game::GameEvent& event) {
        if (const auto* s = std::get_if<game::GameStarted>(&event)) started(*s);
        if (const auto* l = std::get_if<game::GameLost>(&event)) lost(*l);
    });
}

LostGames::~LostGames() {
    game_.removeListener(listener_);
}

std::string LostGames::bestFile(const std::string& folder, int mode) {
    return folder + "/best-" + std::to_string(mode) + ".replay";
}

std::string LostGames::gameFile(const std::string& folder, int n) {
    return folder + "/game-" + std::to_string(n) + ".replay";
}

void LostGames::input(int frame, const std::vector<engine::InputEvent>& events) {
    inputFrame_ = frame;
    inputEvents_ = events;
    if (playing_) playing_->add(frame - startFrame_, events);
}

void LostGames::started(const game::GameStarted& s) {
    runner::RecordDef def = def_.run;
    def.seed = s.seed;
    def.store = engine_.store().values();
    def.start = game::universalJson(game_.universal());
    def.continues.reset();
    def.ticket = def_.ticketOfGame ? def_.ticketOfGame() : std::string();
    def.daily = def_.dailyOfGame ? def_.dailyOfGame() : std::string();
    if (s.freeLife && lostMode_ >= 0) {
        def.continues = runner::ReplayHeader::Continues{lostMode_, lostScore_, lostSeed_};
    }
    playing_ = std::make_unique<runner::Recorder>(def);
    startFrame_ = engine_.frame();
    seed_ = s.seed;
    // The scene was built by the event being dispatched now (a tap on the title or on TRY
    // AGAIN); the events after it in this frame are the game's.
    const int index = engine_.clock().inputIndex();
    if (inputFrame_ == startFrame_ && index >= 0) {
        playing_->add(0, inputEvents_, static_cast<std::size_t>(index) + 1);
    }
}

void LostGames::lost(const game::GameLost& l) {
    if (!playing_) return;
    // The loss happens in the tick now running: the replay ends with it.
    const long frames = runner::framesRun(engine_) + 1 - startFrame_;
    if (l.ended) {
        // Ended by the back key: a game, kept as played (it replays to the same back key), but
        // no lost game to claim or to send.
        const std::string played = playing_->text(frames);
        playing_.reset();
        ++lostCount_;
        if (!def_.gamesFolder.empty()) {
            write(gameFile(def_.gamesFolder, lostCount_), played, "game replay");
        }
        if (!def_.bestFolder.empty() && l.newBest) {
            write(bestFile(def_.bestFolder, l.mode), played, "best replay");
        }
        return;
    }
    lastLost_ = playing_->text(frames) + "#replay game " + std::to_string(l.mode) + " " +
                std::to_string(l.score) + "\n";
    playing_.reset();
    lostMode_ = l.mode;
    lostScore_ = l.score;
    lostSeed_ = seed_;
    ++lostCount_;
    if (!def_.gamesFolder.empty()) {
        write(gameFile(def_.gamesFolder, lostCount_), lastLost_, "game replay");
    }
    if (!def_.bestFolder.empty() && l.newBest) {
        write(bestFile(def_.bestFolder, l.mode), lastLost_, "best replay");
    }
}

void LostGames::write(const std::string& path, const std::string& text, const char* what) {
    std::string error;
    if (!engine_.platform().persistence().replace(path, text, error)) {
        engine_.log().write(std::string(what) + ": could not write " + path + " (" + error + ")");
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
