#include "runner/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/design.h"
#include "engine/engine.h"

namespace runner {

namespace {

using Kind = ScriptEvent::Kind;

struct CommandInfo {
    const char* name;
    Kind kind;
    enum { None, Point, File, KeyName } args;
};

constexpr CommandInfo kCommands[] = {
    {"tap", Kind::Tap, CommandInfo::Point},
    {"down", Kind::Down, CommandInfo::Point},
    {"up", Kind::Up, CommandInfo::Point},
    {"key", Kind::Key, CommandInfo::KeyName},
    {"background", Kind::Background, CommandInfo::None},
    {"foreground", Kind::Foreground, CommandInfo::None},
    {"dump", Kind::Dump, CommandInfo::File},
    {"screenshot", Kind::Screenshot, CommandInfo::File},
};

enum class Parsed { Ok, Malformed, OutOfRange };

// Frames go up to 999999999 (nine digits).
Parsed parseFrame(const std::string& text, int& out) {
    if (text.empty()) return Parsed::Malformed;
    for (char c : text) {
        if (c < '0' || c > '9') return Parsed::Malformed;
    }
    if (text.size() > 9) return Parsed::OutOfRange;
    out = std::atoi(text.c_str());
    return Parsed::Ok;
}

// Coordinates go from -1e9 to 1e9 design units.
Parsed parseCoordinate(const std::string& text, float& out) {
    if (text.empty()) return Parsed::Malformed;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size()) return Parsed::Malformed;
    if (errno == ERANGE) return Parsed::OutOfRange;  // too large (or too small) for a double
    if (!std::isfinite(v)) return Parsed::Malformed;
    if (std::fabs(v) > 1e9) return Parsed::OutOfRange;
    out = static_cast<float>(v);
    return Parsed::Ok;
}

// What is wrong with the coordinate `text` named `axis`, empty if nothing; fills `out`.
std::string coordinate(const char* axis, const std::string& text, float& out) {
    switch (parseCoordinate(text, out)) {
        case Parsed::Ok:
            return "";
        case Parsed::Malformed:
            return std::string(axis) + " \"" + text + "\" is not a number";
        case Parsed::OutOfRange:
            return std::string(axis) + " \"" + text +
                   "\" is out of range (-1e9 to 1e9 design units)";
    }
    return "";
}

// Parses one line (comment already removed) into `ev`; returns what is wrong, empty if nothing.
std::string parseLine(const std::vector<std::string>& words, ScriptEvent& ev) {
    switch (parseFrame(words[0], ev.frame)) {
        case Parsed::Ok:
            break;
        case Parsed::Malformed:
            return "\"" + words[0] + "\" is not a frame number (a whole number from 0)";
        case Parsed::OutOfRange:
            return "\"" + words[0] + "\" is out of range (frames 0 to 999999999)";
    }
    if (words.size() < 2) return "a command is missing after the frame number";
    const std::string& name = words[1];
    const CommandInfo* command = nullptr;
    for (const CommandInfo& c : kCommands) {
        if (name == c.name) command = &c;
    }
    if (command == nullptr) {
        return "unknown command \"" + name +
               "\" (expected tap, down, up, key, background, foreground, dump or screenshot)";
    }
    ev.kind = command->kind;
    const std::size_t given = words.size() - 2;
    switch (command->args) {
        case CommandInfo::None:
            if (given != 0) return name + " takes no arguments";
            break;
        case CommandInfo::Point:
            if (given != 2) return name + " needs X and Y (design units)";
            if (std::string wrong = coordinate("X", words[2], ev.x); !wrong.empty()) return wrong;
            if (std::string wrong = coordinate("Y", words[3], ev.y); !wrong.empty()) return wrong;
            break;
        case CommandInfo::File:
            if (given != 1) return name + " needs one FILE (without spaces)";
            ev.file = words[2];
            break;
        case CommandInfo::KeyName: {
            if (given == 0) break;
            std::string names;
            for (const char* known : kScriptKeyNames) {
                if (given == 1 && words[2] == known) ev.key = known;
                if (!names.empty()) names += known == std::string("back") ? " or " : ", ";
                names += known;
            }
            if (given != 1) return name + " takes at most one key name (" + names + ")";
            if (ev.key.empty()) {
                return "unknown key name \"" + words[2] + "\" (expected " + names + ")";
            }
            break;
        }
    }
    return "";
}

}  // namespace

bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
    std::vector<ScriptEvent> events;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;) parts.push_back(w);
        if (parts.empty()) continue;
        ScriptEvent ev;
        ev.line = number;
        const std::string wrong = parseLine(parts, ev);
        if (!wrong.empty()) {
            error = name + ":" + std::to_string(number) + ": " + wrong;
            return false;
        }
        events.push_back(ev);
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.frame < b.frame; });
    events_ = std::move(events);
    return true;
}

bool Script::load(const std::string& path, std::string& error) {
    // A folder opens like a file and reads as nothing, which would run as an empty script.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": is a folder, not a file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the script (" + std::strerror(errno) + ")";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = path + ": cannot read the script";
        return false;
    }
    return parse(text.str(), path, error);
}

void Script::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    inputAt(frame, out, engine.director().visibleSize().width);
}

namespace {

// The menu key a key name stands for; false for "back".
bool menuKeyOf(const std::string& name, engine::MenuKey& out) {
    using engine::MenuKey;
    static const struct {
        const char* name;
        MenuKey key;
    } kKeys[] = {{"enter", MenuKey::Press}, {"space", MenuKey::Press},
                 {"tab", MenuKey::Next},    {"shift+tab", MenuKey::Previous},
                 {"up", MenuKey::Up},       {"down", MenuKey::Down},
                 {"left", MenuKey::Left},   {"right", MenuKey::Right}};
    for (const auto& k : kKeys) {
        if (name == k.name) {
            out = k.key;
            return true;
        }
    }
    return false;
}

}  // namespace

void Script::inputAt(int frame, std::vector<engine::InputEvent>& out, float layoutWidth) const {
    using Type = engine::InputEvent::Type;
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const ScriptEvent& ev, int f) { return ev.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        engine::InputEvent in;
        in.position = {it->x, it->y};
        switch (it->kind) {
            case Kind::Tap:
                in.type = Type::TouchDown;
                out.push_back(in);
                in.type = Type::TouchUp;
                out.push_back(in);
                break;
            case Kind::Down:
                in.type = Type::TouchDown;
                out.push_back(in);
                break;
            case Kind::Up:
                in.type = Type::TouchUp;
                out.push_back(in);
                break;
            case Kind::Key:
                if (menuKeyOf(it->key, in.menuKey)) {
                    // Where the window's key taps when no menu takes it.
                    const float share = in.menuKey == engine::MenuKey::Left    ? 0.25f
                                        : in.menuKey == engine::MenuKey::Right ? 0.75f
                                                                               : 0.5f;
                    in.type = Type::MenuKey;
                    in.position = {layoutWidth * share, engine::kDesignHeight / 2.0f};
                } else {
                    in.type = Type::KeyUp;
                    in.key = kScriptKeyCode;
                }
                out.push_back(in);
                break;
            case Kind::Background:
                in.type = Type::Background;
                out.push_back(in);
                break;
            case Kind::Foreground:
                in.type = Type::Foreground;
                out.push_back(in);
                break;
            case Kind::Dump:
            case Kind::Screenshot:
                break;
        }
    }
}

std::vector<ScriptEvent> Script::outputsAt(int frame) const {
    std::vector<ScriptEvent> out;
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const ScriptEvent& ev, int f) { return ev.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        if (it->kind == Kind::Dump || it->kind == Kind::Screenshot) out.push_back(*it);
    }
    return out;
}

}  // namespace runner
