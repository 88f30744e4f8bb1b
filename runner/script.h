// The input script: one event a line, "FRAME COMMAND ARGS"; '#' starts a comment, blank lines
// are skipped. FRAME is a whole number from 0, the frame in which the event is dispatched.
// Commands: "tap X Y" (a touch begins and ends in that frame), "down X Y", "up X Y", "key" (a key
// is pressed and released), "key NAME" (a named key of the window's key map is pressed:
// kScriptKeyNames), "background", "foreground", "dump FILE", "screenshot FILE". X and Y are
// finite numbers in design units; FILE is one word (no spaces).
//
// Lines need not be sorted: events are kept in frame order, and events of the same frame in the
// order of their lines. A script with any malformed line is refused as a whole.
#pragma once

#include <string>
#include <vector>

#include "engine/design.h"
#include "engine/input_source.h"

namespace runner {

struct ScriptEvent {
    enum class Kind { Tap, Down, Up, Key, Background, Foreground, Dump, Screenshot };
    int frame = 0;
    int line = 0;  // 1-based line in the script file
    Kind kind = Kind::Tap;
    float x = 0.0f;  // Tap, Down, Up: design units
    float y = 0.0f;
    std::string file;  // Dump, Screenshot
    std::string key;   // Key: the key's name, empty for a plain "key"
};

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
    // "NAME:LINE: what is wrong".
    bool parse(const std::string& text, const std::string& name, std::string& error);
    // Reads and parses the file at `path`; an unreadable file or a folder is an error too.
    bool load(const std::string& path, std::string& error);

    // Every event, in frame order.
    const std::vector<ScriptEvent>& events() const { return events_; }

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
};

}  // namespace runner
