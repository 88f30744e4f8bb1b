#include "platform/sdl/desktop_host.h"

#include <SDL.h>

#include <nlohmann/json.hpp>
#include <utility>

#include "engine/services/store.h"
#include "platform/sdl/viewport.h"

namespace platform {

namespace {

constexpr const char* kHeadingFont = "Avenir-Black.ttf";
constexpr const char* kLineFont = "Avenir.ttf";
constexpr float kHeadingSize = 48.0f;  // design units
constexpr float kLineSize = 34.0f;
// Shared by appendDrawing() and rowAt(), so that a click lands on the row drawn there.
constexpr float kLineGap = 58.0f;  // between baselines of the lines, design units
// Opaque: nothing of the screen below (button words least of all) shows through the card.
constexpr engine::Color4 kVeil{20, 20, 20, 255};
// Rows of a global list on the card: the best ten, as the browser page shows.
constexpr std::size_t kGlobalRows = 10;

bool sdlClipboard(const std::string& text) {
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string number(const engine::Store& saved, const char* key) {
    return std::to_string(saved.getInt(key));
}

}  // namespace

DesktopHost::DesktopHost(DesktopHostDef def) : def_(std::move(def)) {
    // Filled in here so that receive() can call it without a null check; the other callbacks may
    // stay null.
    if (!def_.setClipboard) def_.setClipboard = sdlClipboard;
}

void DesktopHost::receive(const std::string& json, const engine::Store& saved) {
    const nlohmann::json message = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
    if (!message.is_object()) return;
    const auto name = message.find("calling_method_name");
    if (name == message.end() || !name->is_string()) return;
    const std::string& method = name->get_ref<const std::string&>();

    if (method == "ShowLeaderboard") {
        if (def_.dailyTop) {
            showDaily(def_.dailyTop());
            return;
        }
        const std::optional<GlobalTop> top = def_.globalTop ? def_.globalTop() : std::nullopt;
        if (top) {
            showGlobal(*top, saved);
            return;
        }
        // The modes by the words of their buttons ("MODE: ONE WAY", "MODE: TWO WAYS").
        std::vector<std::string> lines{"Best scores", "One way: " + number(saved, "HIGHSCORE"),
                                       "Two ways: " + number(saved, "HIGHSCORETWO"),
                                       "Games played: " + number(saved, "GAMESPLAYED")};
        addStatus(lines);
        show(std::move(lines));
    } else if (method == "LoadShare") {
        const auto params = message.find("calling_method_params");
        if (params == message.end() || !params->is_object()) return;
        const auto score = params->find("score");
        if (score == params->end() || !score->is_string()) return;
        const std::string line =
            "I scored " + score->get_ref<const std::string&>() + " in tiltorbit!";
        if (def_.setClipboard(line)) {
            show({"Share", "Copied to the clipboard:", line});
        } else {
            show({"Share", "Could not copy to the clipboard:", line});
        }
    } else if (method == "LoadRate") {
        show({"Rate tiltorbit", "In the phone app this opens", "the app store to rate it."});
    } else if (method == "LoadSquare") {
        // The square button's four tiles stand for more games.
        show({"More games", "In the phone app this shows", "more games to play."});
    } else if (method == "ShowVideoAd") {
        show({"Free life", "No video here: your next", "game starts from this score."});
    }
}

void DesktopHost::showGlobal(const GlobalTop& top, const engine::Store& saved) {
    const bool two = top.mode == 1;
    std::vector<std::string> lines{"Best scores",
                                   std::string(two ? "Two ways" : "One way") + ": the best ten"};
    std::vector<GlobalEntry> rows;
    addRows(top.entries, lines, rows);
    const bool named = !def_.scoreStatus || def_.scoreStatus().named;
    if (top.entries.empty()) {
        lines.push_back(named ? "No scores yet: yours can be the first." : "No scores yet.");
    }
    // The other periods' best, when the server lists them.
    if (top.today)
        lines.push_back("Today: " + top.today->name + "  " + std::to_string(top.today->score));
    if (top.week)
        lines.push_back("This week: " + top.week->name + "  " + std::to_string(top.week->score));
    lines.push_back("Your best: " + number(saved, two ? "HIGHSCORETWO" : "HIGHSCORE"));
    addStatus(lines);
    show(std::move(lines));
    rows_ = std::move(rows);
}

void DesktopHost::showDaily(const std::optional<DailyTop>& day) {
    if (!day) {
        show({"Daily", "Loading the day's list..."});
        return;
    }
    std::vector<std::string> lines{
        "Daily " + day->date,
        std::string(day->mode == 1 ? "Two ways" : "One way") + ": the best ten of the day"};
    std::vector<GlobalEntry> rows;
    addRows(day->entries, lines, rows);
    if (day->entries.empty()) lines.push_back("No games yet: yours can be the first.");
    // The place the server gave this device's game of the day and mode, when one went.
    if (day->attempt == "practice") {
        lines.push_back("Your last game: practice");
    } else if (day->attempt == "ranked") {
        lines.push_back(day->place > 0 ? "Your place: " + std::to_string(day->place)
                                       : "Your place: waiting for review");
    }
    addStatus(lines);
    show(std::move(lines));
    rows_ = std::move(rows);
}

void DesktopHost::addRows(const std::vector<GlobalEntry>& entries, std::vector<std::string>& lines,
                          std::vector<GlobalEntry>& rows) const {
    for (std::size_t i = 0; i < entries.size() && i < kGlobalRows; ++i) {
        const GlobalEntry& e = entries[i];
        // The row's number key first when it can be watched: 1 to 9, then 0.
        const std::string key = def_.watch ? "[" + std::to_string((i + 1) % 10) + "]  " : "";
        lines.push_back(key + std::to_string(e.rank) + ". " + e.name + "  " +
                        std::to_string(e.score));
        if (def_.watch) rows.push_back(e);
    }
}

void DesktopHost::addStatus(std::vector<std::string>& lines) const {
    if (!def_.scoreStatus) return;
    const ScoreStatus status = def_.scoreStatus();
    if (!status.named) lines.push_back("Choose a name to send your scores");
    if (status.waiting > 0) {
        lines.push_back(std::to_string(status.waiting) +
                        (status.waiting == 1 ? " game waiting to go" : " games waiting to go") +
                        (status.unreachable ? ": no connection" : ""));
    }
    if (status.lastHeld) {
        lines.push_back("Sent: waiting for review");
    } else if (status.lastRank > 0) {
        std::string line = "Sent: rank " + std::to_string(status.lastRank);
        if (status.lastDayRank > 0) {
            line += " (today " + std::to_string(status.lastDayRank) + ", this week " +
                    std::to_string(status.lastWeekRank) + ")";
        }
        lines.push_back(line);
    }
}

void DesktopHost::show(std::vector<std::string> lines) {
    lines_ = std::move(lines);
    // Rows of the card before must not stay, or a click or number key would choose a game that is
    // no longer listed.
    rows_.clear();
    framesLeft_ = def_.showFrames;
}

void DesktopHost::close() {
    lines_.clear();
    rows_.clear();
    framesLeft_ = 0;
}

// Digits 1 to 9 mean rows 0 to 8, and 0 means row 9. With three rows, 7 chooses nothing but still
// answers true, so the key counts as the card's.
bool DesktopHost::numberKey(int digit) {
    if (!showing() || rows_.empty() || digit < 0 || digit > 9) return false;
    const std::size_t row = digit == 0 ? 9 : static_cast<std::size_t>(digit - 1);
    if (row < rows_.size()) choose(row);
    return true;
}

// `row` must be below rows_.size(). Rows are kept only when def_.watch is set, so it is called
// without a check.
void DesktopHost::choose(std::size_t row) {
    // A copy, because show() clears rows_.
    const GlobalEntry entry = rows_[row];
    def_.watch(entry);
    show({"Watch", "Fetching " + entry.name + "'s " + std::to_string(entry.score) + "..."});
}

// Only the height counts, so a click beside a row's text chooses it too. With ten rows the card
// has 13 lines, so the heading lies 348 above mid height and row 0 lies 232 above; row 0 then
// takes heights over 203 and up to 261.
std::size_t DesktopHost::rowAt(float y) const {
    // As appendDrawing places the lines: the heading, the mode's line, then the rows.
    const float top =
        engine::kDesignHeight / 2.0f + kLineGap * static_cast<float>(lines_.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const float middle = top - kLineGap * static_cast<float>(i + 2);
        // Open below and closed above, so that a height on the border of two rows belongs to just
        // one.
        if (y > middle - kLineGap / 2.0f && y <= middle + kLineGap / 2.0f) return i;
    }
    // rows_ never holds more than kGlobalRows, so this answer fails the caller's bounds check and
    // the click closes the card.
    return kGlobalRows;
}

void DesktopHost::frameShown() {
    if (!showing()) return;
    // With showFrames at 120 the 120th call closes the card; at 0 or less the first one does.
    if (--framesLeft_ <= 0) close();
}

void DesktopHost::filterInput(std::vector<engine::InputEvent>& events, std::size_t from) {
    using Type = engine::InputEvent::Type;
    // Polled before the events are looked at, so a touch in this batch already meets the failure's
    // card.
    if (def_.watchFailure) {
        const std::string failure = def_.watchFailure();
        if (!failure.empty()) show({"Watch", failure});
    }
    // Kept events move down in place and in order; `kept` never passes `i`, so no unread event is
    // overwritten.
    std::size_t kept = from;
    for (std::size_t i = from; i < events.size(); ++i) {
        const engine::InputEvent& ev = events[i];
        bool take = false;
        if (ev.type == Type::TouchDown && showing()) {
            const std::size_t row = rowAt(ev.position.y);
            if (row < rows_.size()) {
                choose(row);
            } else {
                close();
            }
            // Outlives the card: the release may come after close(), and the game would otherwise
            // get an end without its beginning.
            swallowTouchEnd_ = true;
            take = true;
        } else if (ev.type == Type::TouchUp && swallowTouchEnd_) {
            swallowTouchEnd_ = false;
            take = true;
        } else if ((ev.type == Type::KeyUp || ev.type == Type::MenuKey) && showing()) {
            // The card is gone from here on, so a second key event in the same batch reaches the
            // game.
            close();
            take = true;
        }
        if (!take) events[kept++] = ev;
    }
    events.resize(kept);
}

void DesktopHost::appendDrawing(engine::DrawList& frame) const {
    if (!showing()) return;
    engine::DrawCommand veil;
    veil.kind = engine::DrawCommand::Kind::Fill;
    veil.fill = kVeil;
    // Goes in before the labels, so that it covers the game and not the card's own text.
    frame.commands.push_back(veil);

    // The width follows the frame while the height is the fixed design height, which is why
    // rowAt() can work without the frame.
    const float x = frame.visibleSize.width / 2.0f;
    // The lines centred as a block about mid height.
    float y =
        engine::kDesignHeight / 2.0f + kLineGap * static_cast<float>(lines_.size() - 1) / 2.0f;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        engine::DrawCommand c;
        c.kind = engine::DrawCommand::Kind::Label;
        c.font = i == 0 ? kHeadingFont : kLineFont;
        c.fontSize = i == 0 ? kHeadingSize : kLineSize;
        c.text = lines_[i];
        c.position = {x, y};
        c.anchor = {0.5f, 0.5f};
        c.color = {255, 255, 255};
        frame.commands.push_back(std::move(c));
        // Heights grow upwards. Four lines lie at 87, 29, -29 and -87 from mid height.
        y -= kLineGap;
    }
}

}  // namespace platform
