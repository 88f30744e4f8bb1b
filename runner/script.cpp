#include "runner/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/design.h"
#include "engine/engine.h"
#include "engine/input_names.h"
#include "engine/services/store.h"
#include "game/daily.h"
#include "runner/quote.h"
#include "runner/screen_size.h"

namespace runner {

namespace {

using Kind = ScriptEvent::Kind;

// Says how a command word is parsed: the kind of event it makes and the shape of its positional
// arguments. The last member keeps its default for the fixed commands, since playback reads it for
// Kind::Input alone.
struct CommandInfo {
    const char* name;
    Kind kind;
    enum { None, Point, File, KeyName } args;
    engine::InputEvent::Type input = engine::InputEvent::Type::TouchDown;  // Kind::Input
};

// These names are searched before the engine's own input names, so an entry here wins if both know
// the same word.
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

// Malformed and OutOfRange are kept apart so that the caller can word the two refusals
// differently.
enum class Parsed { Ok, Malformed, OutOfRange };

// Frames go up to 999999999 (nine digits).
Parsed parseFrame(const std::string& text, int& out) {
    if (text.empty()) return Parsed::Malformed;
    for (char c : text) {
        // Signs fail here too, so "-1" and "+5" are malformed and not out of range.
        if (c < '0' || c > '9') return Parsed::Malformed;
    }
    // The length is tested before the conversion: nine digits make at most 999999999, which fits a
    // 32-bit int, so atoi cannot overflow.
    if (text.size() > 9) return Parsed::OutOfRange;
    out = std::atoi(text.c_str());
    return Parsed::Ok;
}

// Coordinates go from -1e9 to 1e9 design units.
Parsed parseCoordinate(const std::string& text, float& out) {
    if (text.empty()) return Parsed::Malformed;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so a value left by an
    // earlier call would look like a failure here.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // The whole word must be consumed: for "12x" strtod stops at the x and the word is refused.
    if (end != text.c_str() + text.size()) return Parsed::Malformed;
    if (errno == ERANGE) return Parsed::OutOfRange;  // too large (or too small) for a double
    // The words "inf" and "nan" are valid to strtod and set no range error, so they get this far.
    // "1e999" has already left as OutOfRange through errno.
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
            return std::string(axis) + " " + quoted(text) + " is not a number";
        case Parsed::OutOfRange:
            return std::string(axis) + " " + quoted(text) +
                   " is out of range (-1e9 to 1e9 design units)";
    }
    return "";
}

// A whole number of 32 bits ("id=N", "key=N", a header's numbers up to `max`).
bool parseWhole(const std::string& text, long long min, long long max, long long& out) {
    // The longest 64-bit value, -9223372036854775808, has 20 characters, so anything longer is
    // refused before the conversion.
    if (text.empty() || text.size() > 20) return false;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // strtoll accepts a leading plus sign, so "+5" has to be refused by hand. A minus sign is left
    // to the range test below.
    if (end != text.c_str() + text.size() || errno == ERANGE || text[0] == '+') return false;
    if (v < min || v > max) return false;
    out = v;
    return true;
}

// The command named `name`: a fixed one, else an input event type by its engine name.
bool findCommand(const std::string& name, CommandInfo& out) {
    // Returns on the first match; `out` is left untouched when neither the table nor the engine
    // knows the name.
    for (const CommandInfo& c : kCommands) {
        if (name == c.name) {
            out = c;
            return true;
        }
    }
    engine::InputEvent::Type type{};
    if (!engine::inputTypeNamed(name, type)) return false;
    // The engine says whether the type has a position, which decides if X and Y are required. The
    // name stays empty because callers keep using the word from the script.
    out = {"", Kind::Input,
           engine::inputTypeHasPosition(type) ? CommandInfo::Point : CommandInfo::None};
    out.input = type;
    return true;
}

// Reads the trailing "id=N", "key=N" and "menu=NAME" words of an input event from words[from];
// returns what is wrong, empty if nothing. A word that is none of them sets `stray`.
std::string attributes(const std::vector<std::string>& words, std::size_t from,
                       const std::string& name, ScriptEvent& ev, bool& stray) {
    constexpr long long lo = std::numeric_limits<int>::min();
    constexpr long long hi = std::numeric_limits<int>::max();
    for (std::size_t i = from; i < words.size(); ++i) {
        const std::string& w = words[i];
        const std::size_t eq = w.find('=');
        const std::string attr = eq == std::string::npos ? "" : w.substr(0, eq);
        if (attr == "menu") {
            if (!engine::menuKeyNamed(w.substr(eq + 1), ev.menuKey)) {
                return name + ": menu " + quoted(w.substr(eq + 1)) +
                       " is not a menu key (press, next, previous, up, down, left or right)";
            }
            continue;
        }
        if (attr != "id" && attr != "key") {
            stray = true;
            return "";
        }
        long long v = 0;
        if (!parseWhole(w.substr(eq + 1), lo, hi, v)) {
            return name + ": " + attr + " " + quoted(w.substr(eq + 1)) +
                   " is not a whole number of 32 bits";
        }
        (attr == "id" ? ev.touchId : ev.keyCode) = static_cast<int>(v);
    }
    return "";
}

// Parses one line (comment already removed) into `ev`; returns what is wrong, empty if nothing.
std::string parseLine(const std::vector<std::string>& words, ScriptEvent& ev) {
    switch (parseFrame(words[0], ev.frame)) {
        case Parsed::Ok:
            break;
        case Parsed::Malformed:
            return quoted(words[0]) + " is not a frame number (a whole number from 0)";
        case Parsed::OutOfRange:
            return quoted(words[0]) + " is out of range (frames 0 to 999999999)";
    }
    if (words.size() < 2) return "a command is missing after the frame number";
    const std::string& name = words[1];
    CommandInfo command{};
    if (!findCommand(name, command)) {
        return "unknown command " + quoted(name) +
               " (expected tap, down, up, key, background, foreground, dump, screenshot, quit, "
               "mute, symbols or menukey)";
    }
    ev.kind = command.kind;
    ev.input = command.input;
    ev.keyCode = ev.kind == Kind::Key ? kScriptKeyCode : 0;
    const bool input = ev.kind != Kind::Dump && ev.kind != Kind::Screenshot;
    // A key's name is a word without '=' (the attributes have one).
    const bool keyName = command.args == CommandInfo::KeyName && words.size() > 2 &&
                         words[2].find('=') == std::string::npos;
    const std::size_t positional = command.args == CommandInfo::Point  ? 2
                                   : command.args == CommandInfo::File ? 1
                                   : keyName                           ? 1
                                                                       : 0;
    bool stray = false;
    if (input && words.size() >= 2 + positional) {
        if (std::string wrong = attributes(words, 2 + positional, name, ev, stray);
            !wrong.empty()) {
            return wrong;
        }
    }
    const std::size_t given = words.size() - 2;
    switch (command.args) {
        case CommandInfo::None:
            if (given != 0 && (stray || !input)) return name + " takes no arguments";
            break;
        case CommandInfo::Point:
            if (given < 2 || stray) return name + " needs X and Y (design units)";
            if (std::string wrong = coordinate("X", words[2], ev.x); !wrong.empty()) return wrong;
            if (std::string wrong = coordinate("Y", words[3], ev.y); !wrong.empty()) return wrong;
            break;
        case CommandInfo::File:
            if (given != 1) return name + " needs one FILE (without spaces)";
            ev.file = words[2];
            break;
        case CommandInfo::KeyName: {
            if (given == 0 || (!keyName && !stray)) break;
            std::string names;
            for (const char* known : kScriptKeyNames) {
                if (keyName && words[2] == known) ev.key = known;
                if (!names.empty()) names += known == std::string("back") ? " or " : ", ";
                names += known;
            }
            if (stray) return name + " takes at most one key name (" + names + ")";
            if (ev.key.empty()) {
                return "unknown key name " + quoted(words[2]) + " (expected " + names + ")";
            }
            break;
        }
    }
    return "";
}

// Reads a "#replay KEY VALUE..." line into `header`. Returns false when the line is no header
// line (another comment); sets `wrong` when it is one but malformed.
bool parseHeaderLine(const std::string& line, ReplayHeader& header, std::string& wrong) {
    static const std::string kPrefix = "#replay ";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    std::istringstream in(line.substr(kPrefix.size()));
    std::string key;
    in >> key;
    std::vector<std::string> values;
    for (std::string w; in >> w;) values.push_back(w);
    auto once = [&](bool already) {
        if (already) wrong = "#replay " + key + " is given twice";
        return !already;
    };
    auto number = [&](std::size_t i, long long max, long long& out) {
        if (values.size() <= i || !parseWhole(values[i], 0, max, out)) {
            wrong = "#replay " + key + " needs whole numbers from 0 to " + std::to_string(max);
            return false;
        }
        return true;
    };
    // The screen in pixels takes what --size takes (runner/screen_size.h); the visible area
    // in design units is 1 to 16384 each way, all that such a screen can give.
    auto size = [&](std::optional<engine::Size>& out, bool pixels) {
        long long w = 0;
        long long h = 0;
        if (!once(out.has_value())) return;
        if (values.size() != 2 || !number(0, kMaxScreenSide, w) || !number(1, kMaxScreenSide, h) ||
            w == 0 || h == 0) {
            wrong = "#replay " + key + " needs a width and a height, each 1 to " +
                    std::to_string(kMaxScreenSide);
            return;
        }
        if (const std::string problem = pixels ? screenSizeProblem(w, h) : ""; !problem.empty()) {
            wrong = "#replay pixels is out of range (" + problem + ")";
            return;
        }
        out = engine::Size{static_cast<float>(w), static_cast<float>(h)};
    };
    long long v = 0;
    if (key == "rules") {
        if (once(header.rules.has_value()) && values.size() == 1 && number(0, 999999999, v)) {
            header.rules = static_cast<long>(v);
        } else if (wrong.empty()) {
            wrong = "#replay rules needs one version number";
        }
    } else if (key == "seed") {
        if (once(header.seed.has_value()) && values.size() == 1 && number(0, 4294967295LL, v)) {
            header.seed = static_cast<std::uint32_t>(v);
        } else if (wrong.empty()) {
            wrong = "#replay seed needs one number from 0 to 4294967295";
        }
    } else if (key == "frames") {
        if (once(header.frames.has_value()) && values.size() == 1 && number(0, 999999999, v)) {
            header.frames = static_cast<long>(v);
        } else if (wrong.empty()) {
            wrong = "#replay frames needs one number from 0 to 999999999";
        }
    } else if (key == "game") {
        long long score = 0;
        if (once(header.game.has_value()) && values.size() == 2 && number(0, 1, v) &&
            number(1, 2147483647LL, score)) {
            header.game = ReplayHeader::Game{static_cast<int>(v), static_cast<long>(score)};
        } else if (wrong.empty() || wrong.find("twice") == std::string::npos) {
            wrong = "#replay game needs a mode (0 or 1) and a score (from 0)";
        }
    } else if (key == "continues") {
        long long score = 0;
        long long seed = 0;
        if (once(header.continues.has_value()) && values.size() == 3 && number(0, 1, v) &&
            number(1, 2147483647LL, score) && number(2, 4294967295LL, seed)) {
            header.continues = ReplayHeader::Continues{
                static_cast<int>(v), static_cast<long>(score), static_cast<std::uint32_t>(seed)};
        } else if (wrong.empty() || wrong.find("twice") == std::string::npos) {
            wrong = "#replay continues needs a mode (0 or 1), a score and a seed";
        }
    } else if (key == "ticket") {
        if (once(header.ticket.has_value()) && values.size() == 1 && wellFormedTicket(values[0])) {
            header.ticket = values[0];
        } else if (wrong.empty()) {
            wrong = "#replay ticket needs one ticket: " + std::to_string(kTicketChars) +
                    " lowercase hex digits, as the score server gives it";
        }
    } else if (key == "daily") {
        if (once(header.daily.has_value()) && values.size() == 1 &&
            game::wellFormedDate(values[0])) {
            header.daily = values[0];
        } else if (wrong.empty()) {
            wrong = "#replay daily needs one UTC day as YYYY-MM-DD (e.g. 2027-01-04)";
        }
    } else if (key == "start") {
        if (!once(header.start.has_value())) return true;
        const std::string text =
            line.substr(kPrefix.size() + line.substr(kPrefix.size()).find(key) + key.size());
        // Twelve members take a few hundred bytes; the bound keeps a nested text shallow.
        const bool small = text.size() <= 4096;
        const nlohmann::json j =
            small ? nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false)
                  : nlohmann::json();
        std::map<std::string, long long> state;
        bool ok = j.is_object();
        for (auto it = j.begin(); ok && it != j.end(); ++it) {
            if (it->is_boolean()) {
                state[it.key()] = it->get<bool>() ? 1 : 0;
            } else {
                ok = it->is_number_integer() && *it >= std::numeric_limits<int>::min() &&
                     *it <= std::numeric_limits<int>::max();
                if (ok) state[it.key()] = it->get<long long>();
            }
        }
        if (!ok) {
            wrong = "#replay start needs a JSON object of booleans and 32-bit whole numbers";
        } else {
            header.start = std::move(state);
        }
    } else if (key == "pixels") {
        size(header.pixels, true);
    } else if (key == "size") {
        size(header.size, false);
    } else if (key == "store") {
        if (!once(header.store.has_value())) return true;
        const std::string text =
            line.substr(kPrefix.size() + line.substr(kPrefix.size()).find(key) + key.size());
        // The store's own reading, under the store file's own bound.
        std::map<std::string, int> records;
        if (text.size() > engine::kMaxStoreBytes) {
            wrong = "#replay store is longer than a store file may be (" +
                    std::to_string(engine::kMaxStoreBytes) + " bytes)";
        } else if (!engine::readStoreText(text, records).empty()) {
            wrong = "#replay store needs a JSON object of 32-bit whole numbers";
        } else {
            header.store = std::move(records);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

bool wellFormedTicket(const std::string& text) {
    if (text.size() != kTicketChars) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

namespace {

// What is wrong with the bytes of `line` (its line end removed), empty if nothing: a script is
// text, so a control byte other than a tab is refused wherever it is, comments included.
std::string lineBytesProblem(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto u = static_cast<unsigned char>(line[i]);
        if (u == '\r') {
            return "a carriage return (\\r) inside the line, at byte " + std::to_string(i + 1) +
                   ": lines that end in a carriage return alone (old Mac line ends) are not "
                   "read; end them with a line feed (or CR LF)";
        }
        if ((u < 0x20 && u != '\t') || u == 0x7f) {
            return "a control byte " + oneLine(std::string(1, line[i])) + " at byte " +
                   std::to_string(i + 1) + "; a script holds text only";
        }
    }
    return "";
}

// "16 MiB (16777216 bytes)".
std::string bytesLimit() {
    return std::to_string(kMaxScriptBytes >> 20) + " MiB (" + std::to_string(kMaxScriptBytes) +
           " bytes)";
}

}  // namespace

bool Script::parse(const std::string& text, const std::string& name, std::string& error) {
    if (text.size() > kMaxScriptBytes) {
        error = name + ": longer than " + bytesLimit() + ", the most a script or a replay holds";
        return false;
    }
    std::vector<ScriptEvent> events;
    ReplayHeader header;
    // A byte order mark that an editor put first is no part of the text.
    static const std::string kBom = "\xef\xbb\xbf";
    std::istringstream in(text.compare(0, kBom.size(), kBom) == 0 ? text.substr(kBom.size())
                                                                  : text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // CR LF line ends read as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string wrong = lineBytesProblem(line);
        if (!wrong.empty()) {
            error = name + ":" + std::to_string(number) + ": " + wrong;
            return false;
        }
        if (parseHeaderLine(line, header, wrong)) {
            if (!wrong.empty()) {
                error = name + ":" + std::to_string(number) + ": " + wrong;
                return false;
            }
            continue;
        }
        const std::size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string w; words >> w;) parts.push_back(w);
        if (parts.empty()) continue;
        ScriptEvent ev;
        ev.line = number;
        wrong = parseLine(parts, ev);
        if (!wrong.empty()) {
            error = name + ":" + std::to_string(number) + ": " + wrong;
            return false;
        }
        events.push_back(ev);
    }
    const auto byFrame = [](const ScriptEvent& a, const ScriptEvent& b) {
        return a.frame < b.frame;
    };
    // A recording is in order already; sorting it anyway would take a second copy.
    if (!std::is_sorted(events.begin(), events.end(), byFrame)) {
        std::stable_sort(events.begin(), events.end(), byFrame);
    }
    events_ = std::move(events);
    header_ = std::move(header);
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
    // Up to one byte past the limit, whatever is there (a device, a pipe that never ends).
    std::string text;
    char buffer[65536];
    while (text.size() <= kMaxScriptBytes && in) {
        in.read(buffer, static_cast<std::streamsize>(
                            std::min(sizeof buffer, kMaxScriptBytes + 1 - text.size())));
        text.append(buffer, static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) {
        error = path + ": cannot read the script";
        return false;
    }
    if (text.size() > kMaxScriptBytes) {
        error = path + ": longer than " + bytesLimit() + ", the most a script or a replay holds";
        return false;
    }
    return parse(text, path, error);
}

void Script::collect(engine::Engine& engine, int frame, std::vector<engine::InputEvent>& out) {
    // The width is asked for on each call, so tap points of named keys follow the engine's current
    // visible area.
    inputAt(frame, out, engine.director().visibleSize().width);
}

namespace {

// The menu key a key name stands for; false for "back".
bool menuKeyOf(const std::string& name, engine::MenuKey& out) {
    using engine::MenuKey;
    // Holds every name of kScriptKeyNames except "back". A new name added there but not here would
    // be played as a key release.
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
    // Finds the first event whose frame is not below `frame`; this needs the order made by
    // parse(). If the frame has no events, the loop ends at once.
    auto first = std::lower_bound(events_.begin(), events_.end(), frame,
                                  [](const ScriptEvent& ev, int f) { return ev.frame < f; });
    for (auto it = first; it != events_.end() && it->frame == frame; ++it) {
        engine::InputEvent in;
        // Copied for every kind; commands without a position carry 0, 0.
        in.position = {it->x, it->y};
        in.touchId = it->touchId;
        in.key = it->keyCode;
        in.menuKey = it->menuKey;
        switch (it->kind) {
            case Kind::Tap:
                // The same event is pushed twice with only the type changed, so both halves share
                // position and touch id.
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
                // A match overwrites any "menu=NAME" of the line. For "back" or an empty name `in`
                // stays unchanged, and the key code goes out as a release.
                if (menuKeyOf(it->key, in.menuKey)) {
                    // Where the window's key taps when no menu takes it.
                    const float share = in.menuKey == engine::MenuKey::Left    ? 0.25f
                                        : in.menuKey == engine::MenuKey::Right ? 0.75f
                                                                               : 0.5f;
                    in.type = Type::MenuKey;
                    // In a layout 800 units wide, "left" lands at x = 200, "right" at 600 and the
                    // other names at 400.
                    in.position = {layoutWidth * share, engine::kDesignHeight / 2.0f};
                } else {
                    in.type = Type::KeyUp;
                }
                out.push_back(in);
                break;
            case Kind::Input:
                in.type = it->input;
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
            // These are no input; outputsAt() hands them out.
            case Kind::Dump:
            case Kind::Screenshot:
                break;
        }
    }
}

// Uses the same search as inputAt() and returns copies, in script order within the frame.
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
