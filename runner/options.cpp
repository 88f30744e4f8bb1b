#include "runner/options.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/daily.h"
#include "runner/screen_size.h"

namespace runner {

namespace {

// Parses a whole decimal number from `text` (digits only, optional leading '-') into `out`.
// Digits beyond what a long long holds give LLONG_MIN or LLONG_MAX, out of any range we accept.
bool parseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    // A lone "-" has a sign but no digits.
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    // Any 18 digits stay below LLONG_MAX (19 digits long), so the strtoll further down cannot
    // overflow and needs no errno check.
    if (text.size() - i > 18) {
        out = text[0] == '-' ? LLONG_MIN : LLONG_MAX;
        return true;
    }
    out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

// Keeps text that is no size at all apart from a well-formed size beyond the limits, because
// setSize() words the two differently.
enum class SizeParse { Ok, Malformed, OutOfRange };

// Reads "WIDTHxHEIGHT"; `why` says what is out of range (runner/screen_size.h).
SizeParse parseSize(const std::string& text, PixelSize& out, std::string& why) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return SizeParse::Malformed;
    long long w = 0, h = 0;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    if (ws.empty() || ws[0] == '-' || hs.empty() || hs[0] == '-') return SizeParse::Malformed;
    if (!parseInteger(ws, w) || !parseInteger(hs, h)) return SizeParse::Malformed;
    why = screenSizeProblem(w, h);
    if (!why.empty()) return SizeParse::OutOfRange;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return SizeParse::Ok;
}

bool setFrames(const std::string& value, Options& out, std::string& why) {
    long long n = 0;
    if (!parseInteger(value, n) || n < 0) {
        why = "is not a non-negative whole number";
        return false;
    }
    // Must come before the cast to int, which could not hold a larger count. Numbers too long for
    // parseInteger() arrive as LLONG_MAX and are caught here too.
    if (n > INT_MAX) {
        why = "is out of range (0 to " + std::to_string(INT_MAX) + " frames)";
        return false;
    }
    out.frames = static_cast<int>(n);
    return true;
}

bool setAutoplayMode(const std::string& value, Options& out, std::string& why) {
    if (value != "0" && value != "1") {
        why = "is not a mode (0 or 1)";
        return false;
    }
    // Naming a mode also switches the built-in player on, so "--autoplay-mode 0" alone is enough,
    // even though 0 is the default mode.
    out.autoplay = true;
    out.autoplayMode = value == "1" ? 1 : 0;
    return true;
}

// A whole number from 0 to `max` for the built-in player's `member`; implies --autoplay.
template <int Options::*kMember, long long kMax>
bool setAutoplayNumber(const std::string& value, Options& out, std::string& why) {
    long long n = 0;
    if (!parseInteger(value, n) || n < 0 || n > kMax) {
        why = "is not a whole number from 0 to " + std::to_string(kMax);
        return false;
    }
    out.autoplay = true;
    out.*kMember = static_cast<int>(n);
    return true;
}

bool setSeed(const std::string& value, Options& out, std::string& why) {
    long long n = 0;
    if (!parseInteger(value, n) || n < 0) {
        why = "is not a whole number from 0 to 4294967295";
        return false;
    }
    // Checked on the wide number, since the cast below would wrap: 4294967296 would quietly become
    // seed 0.
    if (n > 0xFFFFFFFFLL) {
        why = "is out of range (0 to 4294967295)";
        return false;
    }
    out.seed = static_cast<std::uint32_t>(n);
    return true;
}

bool setDailyDate(const std::string& value, Options& out, std::string& why) {
    if (!game::wellFormedDate(value)) {
        why = game::kDateForm;
        return false;
    }
    out.daily = true;
    out.dailyDate = value;
    return true;
}

// Accepts "off" or an address with something after the scheme; the rest of the address is not
// examined. The prefixes are matched in lower case only.
bool setScores(const std::string& value, Options& out, std::string& why) {
    const bool web = value.rfind("http://", 0) == 0 || value.rfind("https://", 0) == 0;
    const std::size_t scheme = value.find("://");
    if (value != "off" && (!web || value.size() == scheme + 3)) {
        why = "is not a score server's address (http://HOST:PORT or https://...) or 'off'";
        return false;
    }
    out.scores = value;
    return true;
}

// Counts characters, not bytes: "é" is two bytes (0xc3 0xa9) but one character towards the 20. A
// name of spaces alone is refused, while spaces around or inside other text are kept.
bool setName(const std::string& value, Options& out, std::string& why) {
    std::size_t chars = 0;
    bool blank = true;
    for (const char c : value) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // below 0x20 without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) {
            why = "holds a control character";
            return false;
        }
        if ((u & 0xc0) != 0x80) ++chars;  // a UTF-8 sequence's first byte
        if (c != ' ') blank = false;
    }
    if (blank || chars > 20) {
        why = "is not a name of 1 to 20 characters";
        return false;
    }
    out.name = value;
    return true;
}

bool setSize(const std::string& value, Options& out, std::string& why) {
    PixelSize size;
    std::string range;
    switch (parseSize(value, size, range)) {
        case SizeParse::Ok:
            break;
        case SizeParse::Malformed:
            why = "is not WIDTHxHEIGHT in pixels (each 1 to 16384, e.g. 750x1334)";
            return false;
        case SizeParse::OutOfRange:
            why = "is out of range (" + range + ")";
            return false;
    }
    out.size = size;
    return true;
}

bool setSeek(const std::string& value, Options& out, std::string& why) {
    // Digits with at most one point: no sign, exponent, "inf" or "nan".
    bool digit = false;
    int points = 0;
    for (const char c : value) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (c == '.') {
            ++points;
        } else {
            digit = false;
            points = 2;
            break;
        }
    }
    const double seconds =
        digit && points <= 1 && value.size() <= 20 ? std::atof(value.c_str()) : -1;
    if (seconds < 0) {
        why = "is not a number of seconds (e.g. 90 or 12.5)";
        return false;
    }
    out.seek = seconds;
    return true;
}

bool setSpeed(const std::string& value, Options& out, std::string& why) {
    const char* names[] = {"0.25", "0.5", "1", "2", "4"};
    for (std::size_t i = 0; i < sizeof(names) / sizeof(names[0]); ++i) {
        if (value == names[i] || value == std::string(names[i]) + "x") {
            out.speed = kReplaySpeeds[i];
            return true;
        }
    }
    why = "is not a speed (0.25, 0.5, 1, 2 or 4)";
    return false;
}

// Handlers of the flags that keep their value as it is, and of those that switch a thing on.
template <auto kMember>
bool keep(const std::string& value, Options& out, std::string&) {
    // Works for plain strings and for optional ones such as `store` and `scores` alike; assigning
    // to an optional also marks it as set.
    out.*kMember = value;
    return true;
}
template <auto kMember>
bool turnOn(const std::string&, Options& out, std::string&) {
    out.*kMember = true;
    return true;
}

const std::vector<Flag> kFlags = {
    {"--headless", "", "no window and no audio device; frames run back to back",
     turnOn<&Options::headless>},
    {"--frames", "N", "stop after N frames (headless default 600)", setFrames},
    {"--script", "FILE", "input events to inject, one 'FRAME COMMAND ARGS' a line",
     keep<&Options::script>},
    {"--record", "FILE", "write the run's inputs as a replay to FILE", keep<&Options::record>},
    {"--record-games", "DIR", "write each lost game's replay as DIR/game-N.replay",
     keep<&Options::recordGames>},
    {"--replay", "FILE", "watch a replay (in a window: the viewer, its bar and keys)",
     keep<&Options::replay>},
    {"--seek", "SECONDS", "a replay's watch starts there (headless: ends there)", setSeek},
    {"--speed", "X", "a replay plays at X times (0.25, 0.5, 1, 2 or 4)", setSpeed},
    {"--autoplay", "", "let the built-in player play", turnOn<&Options::autoplay>},
    {"--autoplay-mode", "M", "the mode the built-in player plays (0 or 1)", setAutoplayMode},
    {"--autoplay-lose-at", "N", "the built-in player loses on purpose from N points on",
     setAutoplayNumber<&Options::autoplayLoseAt, 1000000>},
    {"--autoplay-reaction", "MS", "the built-in player waits MS after each new colour",
     setAutoplayNumber<&Options::autoplayReactionMs, 10000>},
    {"--trace", "FILE|-", "write the event trace as JSON lines ('-': standard output)",
     keep<&Options::trace>},
    {"--dump", "FILE", "at the end, write the scene stack and node tree as JSON",
     keep<&Options::dump>},
    {"--screenshot", "FILE", "at the end, write the last frame as a PNG",
     keep<&Options::screenshot>},
    {"--store", "FILE", "best scores, games played, MUTED, SYMBOLS (headless: none)",
     keep<&Options::store>},
    {"--seed", "N", "seed of the run; each game's own follows from it", setSeed},
    {"--daily", "", "play today's daily challenge (UTC): one seed for everyone",
     turnOn<&Options::daily>},
    {"--daily-date", "DATE", "play the daily challenge of DATE (YYYY-MM-DD, UTC)", setDailyDate},
    {"--size", "WxH", "screen size in pixels (headless default 750x1334)", setSize},
    {"--host", "FILE", "also write each host message, one JSON text a line", keep<&Options::host>},
    {"--assets", "DIR", "folder of the asset files", keep<&Options::assets>},
    {"--symbols", "", "draw a symbol for each colour on the heptagon and the ball",
     turnOn<&Options::symbols>},
    {"--scores", "URL|off", "send lost games to this score server ('off' forgets it)", setScores},
    {"--name", "NAME", "the name your games go under at the score server", setName},
    {"--help", "", "print this text (also -h)", turnOn<&Options::help>},
    {"--version", "", "print the name and version", turnOn<&Options::version>},
};

// Short spellings, each of one flag of the table.
struct ShortFlag {
    const char* name;
    const char* flag;
};
// Each `flag` must match a name in the table exactly, or the short form ends as an unknown flag.
constexpr ShortFlag kShortFlags[] = {
    {"-h", "--help"},
};

// Matches whole names only, so "--head" does not find "--headless". The pointer stays good for the
// program's run, as the table is const and never grows.
const Flag* findFlag(const std::string& name) {
    for (const Flag& f : kFlags) {
        if (name == f.name) return &f;
    }
    return nullptr;
}

// "--frames N", or "--headless" for a flag without a value.
std::string withValue(const Flag& f) {
    return f.value[0] == '\0' ? std::string(f.name) : std::string(f.name) + " " + f.value;
}

}  // namespace

const std::vector<Flag>& flags() {
    return kFlags;
}

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        for (const ShortFlag& s : kShortFlags) {
            if (name == s.name) name = s.flag;
        }
        if (name.rfind("--", 0) != 0) {
            error = "unexpected argument " + runner::quoted(name);
            return false;
        }
        const std::size_t eq = name.find('=');
        if (eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Flag* flag = findFlag(name);
        if (flag == nullptr) {
            error = "unknown flag " + runner::quoted(name);
            return false;
        }

        std::string value;
        if (flag->value[0] == '\0') {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
        } else {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            }
            if (value.empty()) {
                error = name + " needs a value";
                return false;
            }
            // "--trace --dump d.json" forgot the trace's file: refuse rather than write "--dump".
            if (!inlineValue && value.rfind("--", 0) == 0) {
                error = name + " needs a value (found the flag " + runner::quoted(value) + ")";
                return false;
            }
        }
        std::string why;
        if (!flag->apply(value, out, why)) {
            error = name + ": " + runner::quoted(value) + " " + why;
            return false;
        }
    }
    if (out.replay.empty() && (out.seek || out.speed != 1.0)) {
        error = std::string(out.seek ? "--seek" : "--speed") +
                " is for watching a replay: give it with --replay FILE";
        return false;
    }
    return true;
}

// The keys of a window (the window backend's input mapping does them).
const std::vector<KeyHelp> kKeys = {
    {"mouse, touch", "tap where pressed"},
    {"Space, Enter", "tap the middle; results: press the focused button"},
    {"Left, Right", "tap the left or right half (the second mode's turns)"},
    {"Tab, Shift+Tab, Up, Down", "results: move the focus over the buttons"},
    {"Escape, Backspace, Back", "the back key: ends the game (closes a card first)"},
    {"1 to 9, 0", "leaderboard card: watch that row's game, play on"},
    {"Space, a click on the game", "while a game is watched: pause or play"},
    {"Left, Right", "while watching: 5 seconds back or on"},
    {"comma, period", "while watching: one frame back or on (pauses)"},
    {"[, ]", "while watching: slower, faster (0.25x to 4x)"},
    {"the bar's track", "while watching: press or drag to go there"},
    {"Escape, Backspace, Back", "while watching: stop watching"},
    {"M", "sound off or on (remembered)"},
    {"S", "colour-blind symbols on or off (remembered)"},
    {"F11, Alt+Enter", "fullscreen on or off"},
};

const std::vector<KeyHelp>& keyHelp() {
    return kKeys;
}

std::string usage() {
    constexpr std::size_t kWidth = 80;
    const std::string lead = "usage: tiltorbit";
    std::string text = lead, line = lead;
    for (const Flag& f : kFlags) {
        const std::string item = "[" + withValue(f) + "]";
        if (line.size() + 1 + item.size() > kWidth) {
            text += "\n";
            line = std::string(lead.size(), ' ');
            text += line;
        }
        text += " " + item;
        line += " " + item;
    }
    text += "\n\n";
    for (const Flag& f : kFlags) {
        std::string left = "  " + withValue(f);
        left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
        text += left + f.help + "\n";
    }
    text += "\nkeys in a window (every other key does nothing):\n";
    for (const KeyHelp& k : kKeys) {
        std::string left = std::string("  ") + k.keys;
        left.resize(std::max<std::size_t>(left.size() + 2, 28), ' ');
        text += left + k.meaning + "\n";
    }
    text +=
        "a gamepad: A, Start as Enter; B, Back as Escape; the d-pad as the arrows; the\n"
        "  shoulder buttons as Left and Right\n";
    return text;
}

}  // namespace runner
