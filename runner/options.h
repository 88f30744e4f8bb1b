// The program's command-line flags, parsed once at start-up before anything runs.
//
// Every flag takes its value as the next argument or after "=" (--frames 60, --frames=60); a
// repeated flag keeps its last value. Anything not understood (an unknown flag, a missing or
// invalid value, a stray argument) is an error naming the problem; the caller prints it with the
// usage hint and exits with code 2.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runner/quote.h"  // oneLine, quoted: how refusals echo a value

namespace runner {

// A screen size in whole pixels.
struct PixelSize {
    int width = 0;
    int height = 0;
};

struct Options {
    // No window, no audio device; frames run back to back.
    bool headless = false;
    // Stop after this many frames; unset: 600 headless, until the app ends in a window.
    std::optional<int> frames;
    // Input script to inject; empty: none.
    std::string script;
    // Write the run's inputs as a replay to this file at the end; empty: none.
    std::string record;
    // Write the replay of each lost game into this folder as "game-N.replay" (N from 1 in the
    // run) the moment it is lost; empty: none.
    std::string recordGames;
    // Play this replay (its seed, screen and saved records; the inputs it holds); empty: none.
    std::string replay;
    // Where a replay's watch starts, seconds from its start (60 frames a second; --seek); unset:
    // at its start. Headless the run ends there.
    std::optional<double> seek;
    // How fast a replay plays, one of kReplaySpeeds (--speed); default 1.
    double speed = 1.0;
    // Let the built-in player play (also set by --autoplay-mode).
    bool autoplay = false;
    // The mode the built-in player plays, 0 or 1.
    int autoplayMode = 0;
    // The built-in player loses on purpose from this score on (--autoplay-lose-at); 0: never.
    int autoplayLoseAt = 0;
    // Milliseconds the built-in player waits after each new colour before it turns for it
    // (--autoplay-reaction); 0: none.
    int autoplayReactionMs = 0;
    // Trace file, "-" for standard output; empty: no trace file.
    std::string trace;
    // Files written at the end of the run; empty: none.
    std::string dump;
    std::string screenshot;
    // Store file; unset: in memory headless, the user's data folder in a window.
    std::optional<std::string> store;
    // Seed of the run (the title's demonstration, and each game's own seed follows from it);
    // unset: from the clock.
    std::optional<std::uint32_t> seed;
    // Play the daily challenge: every fresh game plays from the day's seed (game/daily.h),
    // whatever --seed says. Default off.
    bool daily = false;
    // The day of the daily challenge ("YYYY-MM-DD", UTC; --daily-date, which implies --daily);
    // empty: today, from the clock.
    std::string dailyDate;
    // Screen size; unset: 750x1334 headless, the platform decides in a window.
    std::optional<PixelSize> size;
    // File receiving one host message a line; empty: none.
    std::string host;
    // Folder of the asset files; empty: next to the binary, then the installed location.
    std::string assets;
    // Score server lost games go to and whose best scores the cards show
    // ("http://HOST:PORT" or "https://..."), or "off" to forget the remembered one; unset: the
    // one a window remembers (docs/scores.md, "The hosts").
    std::optional<std::string> scores;
    // The name lost games go under at the score server (1 to 20 characters); unset: the one a
    // window remembers.
    std::optional<std::string> name;
    // Draw the colour-blind symbols on the heptagon's sides and the ball for this run (not
    // saved); off: as the store remembers (the S key in a window toggles and saves).
    bool symbols = false;
    // Print the usage and exit 0.
    bool help = false;
    // Print "tiltorbit VERSION" and exit 0 (after --help, if both are given).
    bool version = false;
};

// The speeds a replay can be watched at, slowest first.
constexpr double kReplaySpeeds[] = {0.25, 0.5, 1.0, 2.0, 4.0};

// One command-line flag: a row of the table that both the parser and the usage text read.
struct Flag {
    // "--frames".
    const char* name;
    // The value's placeholder in the usage ("N", "FILE"); empty: the flag takes no value.
    const char* value;
    // One line of help for --help.
    const char* help;
    // Stores `value` (empty for a flag without one) in `out`. False, with `why` set to what the
    // value is not ("is not a mode (0 or 1)"), when the value is refused.
    bool (*apply)(const std::string& value, Options& out, std::string& why);
};

// Every flag, in the order the usage lists them. Adding a flag is one row here (options.cpp)
// and the member of Options it fills.
const std::vector<Flag>& flags();

// Frames a headless run lasts without --frames.
constexpr int kDefaultHeadlessFrames = 600;

// Parses `args` (without the program name) into `out`. Returns false with `error` set to one line
// naming the problem ("--frames: \"abc\" is not a whole number of frames").
bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error);

// One row of a window's keys, as --help lists them; the README's keys table and the man page's
// KEYS name the same keys in the same order.
struct KeyHelp {
    const char* keys;     // e.g. "Space, Enter"
    const char* meaning;  // one short line
};
// The window's keys, in the order they are listed.
const std::vector<KeyHelp>& keyHelp();

// The usage text, made from flags(): a synopsis wrapped at 80 columns, then one line a flag,
// then the keys of a window from keyHelp() and the gamepad's (several lines, ends with a
// newline).
std::string usage();

}  // namespace runner
