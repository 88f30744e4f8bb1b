// The daily challenge's attempts on this device: the first daily game of a day in each mode is
// its ranked attempt, later ones are practice (docs/game.md, "The daily challenge"). Kept in
// "daily.json" beside the store where a window plays ({"2027-01-04": {"0": 12, "1": 3}}: the
// day, the mode and the ranked attempt's score), in memory otherwise.
//
// Invariants:
// - A daily game is one whose start names a day (the run's `dailyOfGame` as GameStarted comes);
//   each logs "daily YYYY-MM-DD: ranked attempt" or "daily YYYY-MM-DD: practice" as it starts.
//   The attempt is taken as the game starts (a game left half-way used it) and its score written
//   as it is lost; practice changes nothing.
// - Only the last kKeepDays days up to the newest one kept are kept. A file that cannot be read
//   or is not such an object is logged once and taken as empty; a write that fails is logged,
//   naming the file, and the game goes on.
// - Nothing here touches the store, the host messages or the game: daily games count for the
//   best scores like any other.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

namespace app {

// Days of attempts kept, counting the newest.
constexpr int kKeepDays = 7;

struct DailyAttemptsDef {
    // The day of the daily challenge the game now starting plays ("YYYY-MM-DD"), asked as it
    // starts; unset or empty: no daily game.
    std::function<std::string()> dailyOfGame;
    // The attempts' file ("<data folder>/daily.json"); empty (the default): memory only.
    std::string file;
};

class DailyAttempts {
public:
    // Listens to `game`'s games, played on `engine`; neither is owned, and both must outlive
    // this. Reads the file, if any.
    DailyAttempts(engine::Engine& engine, game::Game& game, DailyAttemptsDef def);
    ~DailyAttempts();
    DailyAttempts(const DailyAttempts&) = delete;
    DailyAttempts& operator=(const DailyAttempts&) = delete;

    // Whether this device has its ranked attempt of `date` in `mode` already.
    bool attempted(const std::string& date, int mode) const;
    // The attempts as the file keeps them (one JSON object).
    std::string json() const;

private:
    void started(const game::GameStarted& s);
    void lost(const game::GameLost& l);
    void save();

    engine::Engine& engine_;
    game::Game& game_;
    DailyAttemptsDef def_;
    std::size_t listener_ = 0;
    // Day -> mode -> the ranked attempt's score.
    std::map<std::string, std::map<int, long long>> days_;
    // The ranked attempt being played: its day (empty: none) and mode.
    std::string playingDate_;
    int playingMode_ = 0;
};

}  // namespace app
