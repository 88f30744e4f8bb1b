#include "runner/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace runner {

namespace {

using Kind = ScriptEvent::Kind;

struct CommandInfo {
    const char* name;
    Kind kind;
    enum { None, Point, File } args;
};

constexpr CommandInfo kCommands[] = {
    {"tap", Kind::Tap, CommandInfo::Point},
    {"down", Kind::Down, CommandInfo::Point},
    {"up", Kind::Up, CommandInfo::Point},
    {"key", Kind::Key, CommandInfo::None},
    {"background", Kind::Background, CommandInfo::None},
    {"foreground", Kind::Foreground, CommandInfo::None},
    {"dump", Kind::Dump, CommandInfo::File},
    {"screenshot", Kind::Screenshot, CommandInfo::File},
};

bool parseFrame(const std::string& text, int& out) {
    if (text.empty() || text.size() > 9) return false;  // up to 999999999 frames
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::atoi(text.c_str());
    return true;
}

bool parseCoordinate(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
    if (std::fabs(v) > 1e9) return false;
    out = static_cast<float>(v);
    return true;
}

// Parses one line (comment already removed) into `ev`; returns what is wrong, empty if nothing.
std::string parseLine(const std::vector<std::string>& words, ScriptEvent& ev) {
    if (!parseFrame(words[0], ev.frame)) {
        return "\"" + words[0] + "\" is not a frame number (a whole number from 0)";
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
            if (!parseCoordinate(words[2], ev.x)) return "X \"" + words[2] + "\" is not a number";
            if (!parseCoordinate(words[3], ev.y)) return "Y \"" + words[3] + "\" is not a number";
            break;
        case CommandInfo::File:
            if (given != 1) return name + " needs one FILE (without spaces)";
            ev.file = words[2];
            break;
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

void Script::collect(engine::Engine&, int frame, std::vector<engine::InputEvent>& out) {
    inputAt(frame, out);
}

void Script::inputAt(int frame, std::vector<engine::InputEvent>& out) const {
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
                in.type = Type::KeyUp;
                in.key = kScriptKeyCode;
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
