#include "runner/options.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace runner {

namespace {

// Parses a whole decimal number from `text` (digits only, optional leading '-') into `out`.
bool parseInteger(const std::string& text, long long& out) {
    if (text.empty()) return false;
    std::size_t i = text[0] == '-' ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return false;
    }
    if (text.size() - i > 18) {
        out = text[0] == '-' ? LLONG_MIN : LLONG_MAX;  // clearly out of any range we accept
        return true;
    }
    out = std::strtoll(text.c_str(), nullptr, 10);
    return true;
}

bool parseSize(const std::string& text, PixelSize& out) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long long w = 0, h = 0;
    const std::string ws = text.substr(0, x), hs = text.substr(x + 1);
    if (ws.empty() || ws[0] == '-' || hs.empty() || hs[0] == '-') return false;
    if (!parseInteger(ws, w) || !parseInteger(hs, h)) return false;
    constexpr long long kMax = 16384;
    if (w < 1 || h < 1 || w > kMax || h > kMax) return false;
    out = {static_cast<int>(w), static_cast<int>(h)};
    return true;
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, std::string& error) {
    out = Options{};
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (flag.rfind("--", 0) == 0) {
            const std::size_t eq = flag.find('=');
            if (eq != std::string::npos) {
                inlineValue = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
            }
        } else {
            error = "unexpected argument " + quoted(flag);
            return false;
        }

        // Flags without a value.
        if (flag == "--headless" || flag == "--autoplay" || flag == "--help") {
            if (inlineValue) {
                error = flag + " takes no value";
                return false;
            }
            if (flag == "--headless") out.headless = true;
            if (flag == "--autoplay") out.autoplay = true;
            if (flag == "--help") out.help = true;
            continue;
        }

        static const char* const kWithValue[] = {
            "--frames", "--script", "--autoplay-mode", "--trace", "--dump",  "--screenshot",
            "--store",  "--seed",   "--size",          "--host",  "--assets"};
        bool known = false;
        for (const char* f : kWithValue) known = known || flag == f;
        if (!known) {
            error = "unknown flag " + quoted(flag);
            return false;
        }
        std::string value;
        if (inlineValue) {
            value = *inlineValue;
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = flag + " needs a value";
            return false;
        }
        if (value.empty()) {
            error = flag + " needs a value";
            return false;
        }
        // "--trace --dump d.json" forgot the trace's file: refuse rather than write "--dump".
        if (!inlineValue && value.rfind("--", 0) == 0) {
            error = flag + " needs a value (found the flag " + value + ")";
            return false;
        }

        long long n = 0;
        if (flag == "--frames") {
            if (!parseInteger(value, n) || n < 0 || n > INT_MAX) {
                error = "--frames: " + quoted(value) + " is not a non-negative whole number";
                return false;
            }
            out.frames = static_cast<int>(n);
        } else if (flag == "--autoplay-mode") {
            if (value != "0" && value != "1") {
                error = "--autoplay-mode: " + quoted(value) + " is not a mode (0 or 1)";
                return false;
            }
            out.autoplay = true;
            out.autoplayMode = value == "1" ? 1 : 0;
        } else if (flag == "--seed") {
            if (!parseInteger(value, n) || n < 0 || n > 0xFFFFFFFFLL) {
                error = "--seed: " + quoted(value) + " is not a whole number from 0 to 4294967295";
                return false;
            }
            out.seed = static_cast<std::uint32_t>(n);
        } else if (flag == "--size") {
            PixelSize size;
            if (!parseSize(value, size)) {
                error = "--size: " + quoted(value) +
                        " is not WIDTHxHEIGHT in pixels (each 1 to 16384, e.g. 750x1334)";
                return false;
            }
            out.size = size;
        } else if (flag == "--script") {
            out.script = value;
        } else if (flag == "--trace") {
            out.trace = value;
        } else if (flag == "--dump") {
            out.dump = value;
        } else if (flag == "--screenshot") {
            out.screenshot = value;
        } else if (flag == "--store") {
            out.store = value;
        } else if (flag == "--host") {
            out.host = value;
        } else if (flag == "--assets") {
            out.assets = value;
        }
    }
    return true;
}

std::string usage() {
    return "usage: tiltorbit [--headless] [--frames N] [--script FILE] [--autoplay]\n"
           "                 [--autoplay-mode M] [--trace FILE|-] [--dump FILE]\n"
           "                 [--screenshot FILE] [--store FILE] [--seed N] [--size WxH]\n"
           "                 [--host FILE] [--assets DIR] [--help]\n"
           "\n"
           "  --headless          no window and no audio device; frames run back to back\n"
           "  --frames N          stop after N frames (headless default 600)\n"
           "  --script FILE       input events to inject, one 'FRAME COMMAND ARGS' a line\n"
           "  --autoplay          let the built-in player play\n"
           "  --autoplay-mode M   the mode the built-in player plays (0 or 1)\n"
           "  --trace FILE|-      write the event trace as JSON lines ('-': standard output)\n"
           "  --dump FILE         at the end, write the scene stack and node tree as JSON\n"
           "  --screenshot FILE   at the end, write the last frame as a PNG\n"
           "  --store FILE        the saved records' file (headless default: memory only)\n"
           "  --seed N            seed of the random source (default: from the clock)\n"
           "  --size WxH          screen size in pixels (headless default 750x1334)\n"
           "  --host FILE         also write each host message, one JSON text a line\n"
           "  --assets DIR        folder of the asset files\n"
           "  --help              print this text\n";
}

}  // namespace runner
