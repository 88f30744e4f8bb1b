#include "runner/recorder.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/input_names.h"

namespace runner {

namespace {

std::string whole(float v) {
    // The cast drops any fraction, so 750.9 is written as 750.
    return std::to_string(static_cast<long long>(v));
}

// One event's line after "FRAME ": its name, X Y where it has a position, the touch id and key
// code when they are not 0, and a menu key's name.
std::string eventWords(const char* name, const engine::InputEvent& ev, bool position) {
    std::string out = name;
    if (position) out += " " + shortFloat(ev.position.x) + " " + shortFloat(ev.position.y);
    if (ev.touchId != 0) out += " id=" + std::to_string(ev.touchId);
    if (ev.key != 0) out += " key=" + std::to_string(ev.key);
    if (ev.type == engine::InputEvent::Type::MenuKey) {
        out += std::string(" menu=") + engine::menuKeyName(ev.menuKey);
    }
    return out;
}

}  // namespace

std::string shortFloat(float v) {
#if defined(__cpp_lib_to_chars)
    // As "%.*g" with the fewest digits that read back (strtod, then to float) as `v`, without
    // trying each count: std::to_chars gives the shortest digits that read back as a float, so
    // no fewer can; from that count on, the correctly rounded digits are checked through a double
    // as before (they differ from the shortest only next to a power of two).
    char buf[48];
    const std::to_chars_result shortest =
        std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* mark = static_cast<const char*>(
        std::memchr(buf, 'e', static_cast<std::size_t>(shortest.ptr - buf)));
    if (shortest.ec != std::errc() || mark == nullptr) return std::string(buf, shortest.ptr);
    int digits = 0;
    for (const char* c = buf; c < mark; ++c) digits += *c >= '0' && *c <= '9' ? 1 : 0;
    char* end = buf;
    for (; digits <= 9; ++digits) {
        end = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v),
                            std::chars_format::scientific, digits - 1)
                  .ptr;
        double back = 0.0;
        std::from_chars(buf, end, back);
        if (static_cast<float>(back) == v) break;
    }
    digits = std::min(digits, 9);
    // "%g" writes the scientific form when the exponent is under -4 or at least the digits, else
    // the fixed one; the digits never end in a 0 here (fewer would have read back).
    mark = static_cast<const char*>(std::memchr(buf, 'e', static_cast<std::size_t>(end - buf)));
    int exponent = 0;
    std::from_chars(mark + (mark[1] == '+' ? 2 : 1), end, exponent);
    if (exponent < -4 || exponent >= digits) return std::string(buf, end);
    std::string out;
    const char* c = buf;
    if (*c == '-') out += *c++;
    std::string significant;
    for (; c < mark; ++c) {
        if (*c != '.') significant += *c;
    }
    if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        out.append(significant, 0, whole);
        if (significant.size() > whole) out += "." + significant.substr(whole);
    } else {
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += significant;
    }
    return out;
#else
    // A C++ library without floating-point to_chars (emscripten's): each count of digits tried.
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
#endif
}

std::string replayHeader(const RecordDef& def) {
    std::string out;
    out += "#replay rules " + std::to_string(def.rules) + "\n";
    out += "#replay seed " + std::to_string(def.seed) + "\n";
    if (!def.daily.empty()) out += "#replay daily " + def.daily + "\n";
    out += "#replay pixels " + whole(def.pixels.width) + " " + whole(def.pixels.height) + "\n";
    out += "#replay size " + whole(def.size.width) + " " + whole(def.size.height) + "\n";
    nlohmann::json store = nlohmann::json::object();
    for (const auto& [key, value] : def.store) store[key] = value;
    out += "#replay store " + store.dump() + "\n";
    if (!def.start.empty()) out += "#replay start " + def.start + "\n";
    if (def.continues) {
        out += "#replay continues " + std::to_string(def.continues->mode) + " " +
               std::to_string(def.continues->score) + " " + std::to_string(def.continues->seed) +
               "\n";
    }
    if (!def.ticket.empty()) out += "#replay ticket " + def.ticket + "\n";
    return out;
}

Recorder::Recorder(const RecordDef& def) : header_(replayHeader(def)) {}

void Recorder::add(int frame, const std::vector<engine::InputEvent>& events, std::size_t from) {
    using Type = engine::InputEvent::Type;
    if (from >= events.size()) return;
    frameStarts_.emplace_back(frame, events_.size());
    const std::string at = std::to_string(frame) + " ";
    for (std::size_t i = from; i < events.size(); ++i) {
        const engine::InputEvent& ev = events[i];
        if (ev.type == Type::TouchDown && i + 1 < events.size()) {
            const engine::InputEvent& next = events[i + 1];
            if (next.type == Type::TouchUp && next.position == ev.position &&
                next.touchId == ev.touchId && next.key == ev.key) {
                events_ += at + eventWords("tap", ev, true) + "\n";
                ++i;
                continue;
            }
        }
        events_ +=
            at +
            eventWords(engine::inputTypeName(ev.type), ev, engine::inputTypeHasPosition(ev.type)) +
            "\n";
    }
}

std::string Recorder::text(long frames) const {
    std::size_t end = events_.size();
    // Relies on add() being called with rising frames. With frames 0, 1 and 2 recorded, text(2)
    // cuts where frame 2 begins; a count beyond the last recorded frame keeps everything.
    for (const auto& [frame, start] : frameStarts_) {
        if (frame >= frames) {
            end = start;
            break;
        }
    }
    return header_ + events_.substr(0, end) + "#replay frames " + std::to_string(frames) + "\n";
}

}  // namespace runner
