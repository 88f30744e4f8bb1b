#include "replay/canonical.h"

#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/design.h"
#include "runner/script.h"

namespace replay {

namespace {

// The shortest text that reads back as the same float; -0 is written as 0 (the game reads no
// sign into a position of zero).
std::string number(float v) {
    if (v == 0.0f) return "0";
    char text[32];
    const auto r = std::to_chars(text, text + sizeof text, v);
    return std::string(text, r.ptr);
}

}  // namespace

std::string canonicalReplay(const std::string& replayText) {
    runner::Script script;
    std::string error;
    if (!script.parse(replayText, "replay", error)) return "";
    const runner::ReplayHeader& h = script.header();
    std::string out = "tiltorbit game 1\n";
    if (h.rules) out += "rules " + std::to_string(*h.rules) + '\n';
    if (h.seed) out += "seed " + std::to_string(*h.seed) + '\n';
    if (h.pixels)
        out += "pixels " + number(h.pixels->width) + ' ' + number(h.pixels->height) + '\n';
    if (h.frames) out += "frames " + std::to_string(*h.frames) + '\n';
    if (h.game) {
        out += "game " + std::to_string(h.game->mode) + ' ' + std::to_string(h.game->score) + '\n';
    }
    if (h.start) {
        out += "start";
        for (const auto& [member, value] : *h.start)
            out += ' ' + member + '=' + std::to_string(value);
        out += '\n';
    }
    if (h.continues) {
        out += "continues " + std::to_string(h.continues->mode) + ' ' +
               std::to_string(h.continues->score) + ' ' + std::to_string(h.continues->seed) + '\n';
    }
    // The input events the engine receives, frame by frame, as the verifier's run dispatches
    // them (a tap is a touch down and up; a named key's tap point is taken on the visible width
    // the pixels give). Dump and screenshot lines send nothing (a replay with them is refused).
    const float width = h.pixels ? engine::fixedHeightWidth(*h.pixels) : engine::kDesignWidth;
    std::vector<engine::InputEvent> input;
    const std::vector<runner::ScriptEvent>& events = script.events();
    for (std::size_t i = 0; i < events.size();) {
        const int frame = events[i].frame;
        while (i < events.size() && events[i].frame == frame) ++i;
        input.clear();
        script.inputAt(frame, input, width);
        for (const engine::InputEvent& e : input) {
            out += std::to_string(frame) + ' ' + std::to_string(static_cast<int>(e.type)) + ' ' +
                   number(e.position.x) + ' ' + number(e.position.y) + ' ' +
                   std::to_string(e.touchId) + ' ' + std::to_string(e.key);
            if (e.type == engine::InputEvent::Type::MenuKey) {
                out += ' ' + std::to_string(static_cast<int>(e.menuKey));
            }
            out += '\n';
        }
    }
    return out;
}

std::string replaySummary(const std::string& replayText) {
    runner::Script script;
    std::string error;
    if (!script.parse(replayText, "replay", error)) return "replay: does not parse (" + error + ")";
    long touches = 0;
    int last = -1;
    int shortest = -1;
    for (const runner::ScriptEvent& e : script.events()) {
        if (e.kind != runner::ScriptEvent::Kind::Tap && e.kind != runner::ScriptEvent::Kind::Down) {
            continue;
        }
        ++touches;
        if (last >= 0 && (shortest < 0 || e.frame - last < shortest)) shortest = e.frame - last;
        last = e.frame;
    }
    const long frames = script.header().frames.value_or(0);
    std::string out = "replay: " + std::to_string(script.events().size()) + " events, " +
                      std::to_string(touches) + " touches in " + std::to_string(frames) + " frames";
    if (frames > 0) {
        char rate[32];
        std::snprintf(rate, sizeof rate, " (%.1f a minute)",
                      static_cast<double>(touches) * 3600.0 / static_cast<double>(frames));
        out += rate;
    }
    if (shortest >= 0) out += ", shortest gap " + std::to_string(shortest) + " frames";
    return out;
}

}  // namespace replay
