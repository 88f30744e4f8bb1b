// The input script: one event a line, "FRAME COMMAND ARGS"; '#' starts a comment, blank lines
// are skipped. FRAME is a whole number from 0, the frame in which the event is dispatched.
// Commands: "tap X Y" (a touch begins and ends in that frame), "down X Y", "up X Y", "key" (a key
// is pressed and released), "key NAME" (a named key of the window's key map is pressed:
// kScriptKeyNames), "background", "foreground", "dump FILE", "screenshot FILE", and every other
// input event type by its name (engine/input_names.h: "quit", "mute", "symbols", "menukey"),
// with X Y where the type has a position. X and Y are finite numbers in design units; FILE is
// one word (no spaces). An input event may end with "id=N" (the touch id), "key=N" (the key
// code), whole numbers of 32 bits defaulting to 0, and "menu=NAME" (a menu key: press, next,
// previous, up, down, left, right; default press).
//
// A replay is a script with a header: lines "#replay KEY VALUE..." (comments to a parser that
// does not know them), anywhere in the text: "rules N", "seed N", "pixels W H", "size W H",
// "frames N", "store JSON", "game MODE SCORE", and for the replay of one game "start JSON" (the
// game state at its start), "continues MODE SCORE SEED" (the lost game a free life
// continues), "ticket TOKEN" (the score server's ticket it was played under) and "daily DATE" (the
// day of the daily challenge it plays, YYYY-MM-DD: its seed is that day's) (docs/runner.md). A
// comment starting "#replay " with another word is only a comment.
//
// Lines need not be sorted: events are kept in frame order, and events of the same frame in the
// order of their lines. A script with any malformed line is refused as a whole.
//
// A script is text of at most kMaxScriptBytes: lines end in a line feed, or in CR LF (the CR is
// dropped); a control byte other than a tab anywhere in a line, a bare carriage return among
// them, is refused naming the line and the byte. A UTF-8 byte order mark at the start is skipped.
// Messages quote the script's words escaped (runner/quote.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/design.h"
#include "engine/input_source.h"

namespace runner {

struct ScriptEvent {
    // Input: any other input event type, by its name (`input` says which).
    enum class Kind { Tap, Down, Up, Key, Background, Foreground, Dump, Screenshot, Input };
    int frame = 0;
    int line = 0;  // 1-based line in the script file
    Kind kind = Kind::Tap;
    float x = 0.0f;  // Tap, Down, Up, an Input with a position: design units
    float y = 0.0f;
    std::string file;  // Dump, Screenshot
    std::string key;   // Key: the key's name, empty for a plain "key"
    engine::InputEvent::Type input = engine::InputEvent::Type::TouchDown;  // Input
    int touchId = 0;  // "id=N" of an input event
    int keyCode = 0;  // "key=N" of an input event (a plain Key's code; kScriptKeyCode by default)
    engine::MenuKey menuKey = engine::MenuKey::Press;  // "menu=NAME" of an input event
};

// What a replay's header says ("#replay KEY VALUE" lines); each part is unset when its line is
// absent.
struct ReplayHeader {
    std::optional<long> rules;           // the rules version the replay was recorded under
    std::optional<std::uint32_t> seed;   // the random source's seed
    std::optional<engine::Size> pixels;  // the screen in pixels at launch
    std::optional<engine::Size> size;    // the visible area in design units at launch
    std::optional<long> frames;          // frames the recorded run ran
    std::optional<std::map<std::string, int>> store;  // the saved records at launch
    // The lost game a replay of one game ends with: its mode and its score.
    struct Game {
        int mode = 0;
        long score = 0;
    };
    std::optional<Game> game;
    // The game state at the start of the one game a replay holds, member by name (true and
    // false as 1 and 0); unset for the recording of a whole run, which starts at launch.
    std::optional<std::map<std::string, long long>> start;
    // The lost game that a game played on a free life continues: its mode, score and seed.
    struct Continues {
        int mode = 0;
        long score = 0;
        std::uint32_t seed = 0;
    };
    std::optional<Continues> continues;
    // The score server's ticket the game was played under (its seed is the ticket's), as the
    // server gave it: kTicketChars lowercase hex digits (wellFormedTicket()).
    std::optional<std::string> ticket;
    // The day of the daily challenge the game plays ("YYYY-MM-DD", UTC: game/daily.h); its seed
    // must be that day's.
    std::optional<std::string> daily;
    // Whether any header line was there.
    bool any() const {
        return rules || seed || pixels || size || frames || store || game || start || continues ||
               ticket || daily;
    }
};

// A score server's ticket: 128 random bits as 32 lowercase hex digits.
constexpr std::size_t kTicketChars = 32;

// Whether `text` has a ticket's form (kTicketChars of 0-9 and a-f); says nothing of whether a
// server gave it.
bool wellFormedTicket(const std::string& text);

// The longest script or replay read, bytes (16 MiB). A 30-minute game's replay takes under
// 150 KB as the built-in player plays, 3 MB tapping in every frame; reading stops one byte past
// the limit, so /dev/zero or an endless pipe is refused as quickly as a large file.
constexpr std::size_t kMaxScriptBytes = std::size_t{16} << 20;

// The key code a script's "key" releases.
constexpr int kScriptKeyCode = 0;

// The names "key NAME" takes, as the window maps those keys: "enter" and "space" press the
// focused button (MenuKey Press), "tab" and "shift+tab" move the focus (Next, Previous), "up",
// "down", "left" and "right" move it by direction; where no menu takes them, enter, space, left
// and right tap the middle, the left or the right quarter at mid height as the window's keys do.
// "back" releases the back key (as a plain "key").
constexpr const char* kScriptKeyNames[] = {"enter", "space", "tab",   "shift+tab", "up",
                                           "down",  "left",  "right", "back"};

class Script : public engine::InputSource {
public:
    // Parses `text`; `name` names it in messages. On failure returns false and sets `error` to
    // "NAME:LINE: what is wrong" (or "NAME: longer than 16 MiB ..." for a text over the limit).
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Reads at most kMaxScriptBytes + 1 bytes of the file at `path` and parses them; an
    // unreadable file, a folder or a file over the limit is an error too.
    bool load(const std::string& path, std::string& error);

    // Every event, in frame order.
    const std::vector<ScriptEvent>& events() const { return events_; }
    // The replay header, all unset for a plain script.
    const ReplayHeader& header() const { return header_; }

    // Appends the input events of `frame` (tap, down, up, key, background, foreground): a tap
    // gives a TouchDown and a TouchUp at the same place, all with touch id 0; a named menu key
    // one MenuKey, its tap point from the layout `layoutWidth` design units wide.
    void inputAt(int frame, std::vector<engine::InputEvent>& out,
                 float layoutWidth = engine::kDesignWidth) const;
    // InputSource: inputAt(frame) for the engine's visible width.
    void collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) override;
    // The dump and screenshot commands of `frame`, to carry out after its tick.
    std::vector<ScriptEvent> outputsAt(int frame) const;

private:
    std::vector<ScriptEvent> events_;
    ReplayHeader header_;
};

}  // namespace runner
