#include "runner/recorder.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/input_names.h"

namespace runner {

namespace {

std::string whole(float v) {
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
    char buf[32];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(v));
        if (static_cast<float>(std::strtod(buf, nullptr)) == v) break;
    }
    return buf;
}

std::string replayHeader(const RecordDef& def) {
    std::string out;
    out += "#replay rules " + std::to_string(def.rules) + "\n";
    out += "#replay seed " + std::to_string(def.seed) + "\n";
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
    for (const auto& [frame, start] : frameStarts_) {
        if (frame >= frames) {
            end = start;
            break;
        }
    }
    return header_ + events_.substr(0, end) + "#replay frames " + std::to_string(frames) + "\n";
}

}  // namespace runner
