// The desktop's own host: on a phone the host app answers the game's messages (a leaderboard, a
// rating page, sharing, a rewarded video); on the desktop this small host answers them with a
// card drawn over the game, so the results buttons visibly do something. The messages, the trace
// and the --host file are not touched: it only reads each message after they have had it.
//
// Invariants:
// - What it shows per message: "ShowLeaderboard" both modes' best scores and the games played
//   (read from the store handed in), or, when a score server's list of the mode has arrived
//   (DesktopHostDef::globalTop), that mode's global best ten and the player's own best; "LoadShare"
//   puts a line with the score on the clipboard and says so (or says that it could not);
//   "LoadRate", "LoadSquare" and "ShowVideoAd" say what they would open or do, in a player's words
//   (the modes as their buttons name them, "One way" and "Two ways"; the square button as "More
//   games"). The browser page's cards say the same (web/site/index.html). Every other message
//   (advertisements, analytics, "SubmitScore") and any text that is not such a message shows
//   nothing.
// - A card shows for kShowFrames presented frames (2 s at 60 frames a second) or until the
//   player touches the screen, presses a menu key or releases the back key, whichever comes
//   first. A newer card replaces the one showing.
// - While a card shows, the player's touches that begin then, menu keys (Enter, Tab, the arrows,
//   a pad's buttons) and back-key releases only close it:
//   they are taken out of the input and never reach the game. A touch that was already down when
//   the card came ends in the game as usual. Events injected by a script or the built-in player
//   do not pass through here.
// - In a daily run (DesktopHostDef::dailyTop set) "ShowLeaderboard" shows the day's list of the
//   mode instead: "Daily YYYY-MM-DD", its best ten (or "No games yet: yours can be the first."),
//   and the player's place when a daily game of that day and mode went this run (DailyTop's
//   attempt and place): "Your place: N" for the ranked attempt ("Your place: waiting for review"
//   while held), "Your last game: practice" for a later one. Before the day's list has arrived it
//   says "Loading the day's list...".
// - With a score server (DesktopHostDef::scoreStatus set) the leaderboard card ends with what
//   became of the player's games: "Choose a name to send your scores" while none is chosen, "N
//   games waiting to go" (and that the server cannot be reached, when it could not), "Sent:
//   rank N" once a game went. An empty global list says "No scores yet." without a name, and
//   "No scores yet: yours can be the first." with one.
// - Watching (DesktopHostDef::watch set): the global list's rows start with their number keys
//   ("[1]" to "[9]", "[0]" for the tenth); a click on a row or its number key while the card
//   shows asks for that game (the card then says it is fetching it); a fetch that failed shows
//   its one line on a card. Without `watch` the card is as above.
// - Drawing: a dark veil over the layout and centred white lines, appended after the game's own
//   commands, so it never changes the game's frame.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform.h"
#include "platform/global_top.h"

namespace engine {
class Store;
}

namespace platform {

// How to create the desktop host.
struct DesktopHostDef {
    // Presented frames a card stays up; 120 (2 s at 60 frames a second).
    int showFrames = 120;
    // Puts text on the system clipboard; true when it did. Null: SDL_SetClipboardText.
    std::function<bool(const std::string& text)> setClipboard;
    // The global list of the mode being played, when it has arrived; unset (the default): the
    // leaderboard card shows the local scores only.
    GlobalTopSource globalTop;
    // The day's list of the mode being played, in a daily run; unset (the default): not a daily
    // run, the card shows the global list or the local scores.
    DailyTopSource dailyTop;
    // What became of the player's games at the score server; unset (the default): no server,
    // the card says nothing of it.
    ScoreStatusSource scoreStatus;
    // Asked for the game of a global row the player chose to watch. Null (the default): rows
    // cannot be chosen.
    std::function<void(const GlobalEntry& entry)> watch;
    // Why the last game asked for could not be fetched (one line, answered once; empty: none);
    // polled each frame. Null (the default): never asked.
    std::function<std::string()> watchFailure;
};

class DesktopHost {
public:
    explicit DesktopHost(DesktopHostDef def = {});

    // Answers one host message (the compact JSON text); `saved` is read at once, not kept.
    void receive(const std::string& json, const engine::Store& saved);

    // Takes the player's events from `events[from]` on that only close the card (see above).
    void filterInput(std::vector<engine::InputEvent>& events, std::size_t from);

    // The number key `digit` (0 to 9) was pressed: true when it chose a row of the card (and is
    // the card's), false when the key is not the card's.
    bool numberKey(int digit);

    // One frame was presented with the card on it: counts its time down.
    void frameShown();

    // Whether a card shows now.
    bool showing() const { return !lines_.empty(); }
    // The card's lines, first (the heading) to last; empty when none shows.
    const std::vector<std::string>& lines() const { return lines_; }

    // Appends the card's drawing (nothing when none shows) to `frame`, whose visible size says
    // where the layout lies.
    void appendDrawing(engine::DrawList& frame) const;

private:
    void show(std::vector<std::string> lines);
    void showGlobal(const GlobalTop& top, const engine::Store& saved);
    void showDaily(const std::optional<DailyTop>& day);
    // Appends the rows of `entries` (the best ten) to `lines`, keeping them to watch.
    void addRows(const std::vector<GlobalEntry>& entries, std::vector<std::string>& lines,
                 std::vector<GlobalEntry>& rows) const;
    // Appends the lines of DesktopHostDef::scoreStatus, if any, to `lines`.
    void addStatus(std::vector<std::string>& lines) const;
    void close();
    void choose(std::size_t row);
    // The global row whose line holds the design-unit height `y`, or kGlobalRows when none.
    std::size_t rowAt(float y) const;

    DesktopHostDef def_;
    std::vector<std::string> lines_;
    int framesLeft_ = 0;
    // The rows of the global list the card shows (empty when it shows none, or cannot watch).
    std::vector<GlobalEntry> rows_;
    // A touch began while the card showed: its end is not the game's either.
    bool swallowTouchEnd_ = false;
};

}  // namespace platform
