#include "app/daily_attempts.h"

#include <nlohmann/json.hpp>
#include <utility>
#include <variant>

#include "game/daily.h"

namespace app {

namespace {

// A few days of two modes take under a hundred bytes; a larger file is not ours.
constexpr std::size_t kMaxFileBytes = 64 * 1024;

}  // namespace

DailyAttempts::DailyAttempts(engine::Engine& engine, game::Game& game, DailyAttemptsDef def)
    : engine_(engine), game_(game), def_(std::move(def)) {
    if (!def_.file.empty()) {
        const engine::StoredText read =
            engine_.platform().persistence().read(def_.file, kMaxFileBytes);
        std::string wrong;
        if (read.state == engine::StoredText::State::Text) {
            const nlohmann::json j = nlohmann::json::parse(read.text, nullptr, false);
            if (read.text.size() > kMaxFileBytes || !j.is_object()) {
                wrong = "not a JSON object of days";
            } else {
                // Days and modes of the right form are taken; anything else is dropped.
                for (const auto& [date, modes] : j.items()) {
                    if (!game::wellFormedDate(date) || !modes.is_object()) continue;
                    for (const auto& [mode, score] : modes.items()) {
                        if ((mode == "0" || mode == "1") && score.is_number_integer()) {
                            days_[date][mode == "1" ? 1 : 0] = score.get<long long>();
                        }
                    }
                }
            }
        } else if (read.state != engine::StoredText::State::Absent) {
            wrong = read.reason;
        }
        if (!wrong.empty()) {
            engine_.log().write("daily: cannot read " + def_.file + " (" + wrong +
                                "); the attempts start afresh");
        }
    }
    listener_ = game_.addListener([this](const game::GameEvent& e) {
        if (const auto* s = std::get_if<game::GameStarted>(&e)) started(*s);
        if (const auto* l = std::get_if<game::GameLost>(&e)) lost(*l);
    });
}

DailyAttempts::~DailyAttempts() {
    game_.removeListener(listener_);
}

bool DailyAttempts::attempted(const std::string& date, int mode) const {
    const auto day = days_.find(date);
    return day != days_.end() && day->second.count(mode) != 0;
}

std::string DailyAttempts::json() const {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [date, modes] : days_) {
        nlohmann::json m = nlohmann::json::object();
        for (const auto& [mode, score] : modes) m[std::to_string(mode)] = score;
        out[date] = std::move(m);
    }
    return out.dump();
}

void DailyAttempts::started(const game::GameStarted& s) {
    playingDate_.clear();
    const std::string date = def_.dailyOfGame ? def_.dailyOfGame() : std::string();
    if (date.empty()) return;
    if (attempted(date, s.mode)) {
        engine_.log().write("daily " + date + ": practice");
        return;
    }
    engine_.log().write("daily " + date + ": ranked attempt");
    days_[date][s.mode] = 0;
    playingDate_ = date;
    playingMode_ = s.mode;
    // Only the newest days are kept.
    const long long newest = game::dayNumber(days_.rbegin()->first);
    for (auto it = days_.begin(); it != days_.end();) {
        it = newest - game::dayNumber(it->first) >= kKeepDays ? days_.erase(it) : std::next(it);
    }
    save();
}

void DailyAttempts::lost(const game::GameLost& l) {
    if (playingDate_.empty() || l.mode != playingMode_) return;
    days_[playingDate_][playingMode_] = l.score;
    playingDate_.clear();
    save();
}

void DailyAttempts::save() {
    if (def_.file.empty()) return;
    std::string error;
    if (!engine_.platform().persistence().replace(def_.file, json(), error)) {
        engine_.log().write("daily: could not write " + def_.file + " (" + error + ")");
    }
}

}  // namespace app
