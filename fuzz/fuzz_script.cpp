// Fuzz target: the input script parser. Any text is either refused with one "NAME:LINE: ..."
// line of valid UTF-8 without control bytes, or accepted as events that are in frame order, within
// their documented ranges, and that read back the same when written out again.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input_names.h"
#include "runner/script.h"

namespace {

using runner::Script;
using runner::ScriptEvent;
using Kind = ScriptEvent::Kind;

// Aborting is what makes a broken promise visible: the process dies on the input, so a fuzzer or a
// replay run reports it as a crash.
[[noreturn]] void fail(const char* what, const std::string& detail = "") {
    std::fprintf(stderr, "fuzz_script: %s %s\n", what, detail.c_str());
    std::abort();
}

const char* commandName(Kind kind) {
    switch (kind) {
        case Kind::Tap:
            return "tap";
        case Kind::Down:
            return "down";
        case Kind::Up:
            return "up";
        case Kind::Key:
            return "key";
        case Kind::Background:
            return "background";
        case Kind::Foreground:
            return "foreground";
        case Kind::Dump:
            return "dump";
        case Kind::Screenshot:
            return "screenshot";
        case Kind::Input:
            return "input";
    }
    return "?";
}

// Decides both whether writeBack prints coordinates and whether checkEvents demands finite ones,
// so the two stay in step.
bool hasPoint(const ScriptEvent& ev) {
    const Kind k = ev.kind;
    return k == Kind::Tap || k == Kind::Down || k == Kind::Up ||
           (k == Kind::Input && engine::inputTypeHasPosition(ev.input));
}

// The events written back as a script, one line each.
std::string writeBack(const std::vector<ScriptEvent>& events) {
    std::string out;
    char buf[96];
    for (const ScriptEvent& ev : events) {
        out += std::to_string(ev.frame) + " " +
               (ev.kind == Kind::Input ? engine::inputTypeName(ev.input) : commandName(ev.kind));
        if (hasPoint(ev)) {
            // Nine significant digits bring a 32-bit float back exactly (0.1f is written as
            // 0.100000001), which the exact comparison of x and y after the second parse relies
            // on.
            std::snprintf(buf, sizeof buf, " %.9g %.9g", double(ev.x), double(ev.y));
            out += buf;
        }
        if (ev.kind == Kind::Dump || ev.kind == Kind::Screenshot) {
            out += " " + ev.file;
        } else {
            if (ev.kind == Kind::Key && !ev.key.empty()) out += " " + ev.key;
            // Written for each remaining kind, even at default values, so the second parse depends
            // on no default for these three fields.
            out += " id=" + std::to_string(ev.touchId) + " key=" + std::to_string(ev.keyCode) +
                   " menu=" + engine::menuKeyName(ev.menuKey);
        }
        out += "\n";
    }
    return out;
}

void checkEvents(const Script& script) {
    const std::vector<ScriptEvent>& events = script.events();
    for (std::size_t i = 0; i < events.size(); ++i) {
        const ScriptEvent& ev = events[i];
        if (ev.frame < 0 || ev.frame > 999999999) fail("frame out of range");
        if (ev.line < 1) fail("line number below 1");
        if (i > 0) {
            const ScriptEvent& prev = events[i - 1];
            if (prev.frame > ev.frame) fail("events not in frame order");
            if (prev.frame == ev.frame && prev.line >= ev.line)
                fail("events of one frame not in line order");
        }
        if (hasPoint(ev) && (!std::isfinite(ev.x) || !std::isfinite(ev.y)))
            fail("coordinate not finite");
        if (ev.kind == Kind::Dump || ev.kind == Kind::Screenshot) {
            if (ev.file.empty()) fail("empty file name");
            for (char c : ev.file) {
                if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#')
                    fail("file name with a space or '#'", ev.file);
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
                    fail("file name with a control byte", ev.file);
            }
        }
    }
    // Every event is reachable through the per-frame queries.
    std::size_t inputs = 0, outputs = 0;
    std::vector<engine::InputEvent> in;
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0 && events[i].frame == events[i - 1].frame) continue;
        in.clear();
        script.inputAt(events[i].frame, in);
        inputs += in.size();
        outputs += script.outputsAt(events[i].frame).size();
    }
    std::size_t expectInputs = 0, expectOutputs = 0;
    for (const ScriptEvent& ev : events) {
        if (ev.kind == Kind::Dump || ev.kind == Kind::Screenshot) {
            ++expectOutputs;
        } else {
            expectInputs += ev.kind == Kind::Tap ? 2 : 1;
        }
    }
    if (inputs != expectInputs || outputs != expectOutputs) fail("per-frame queries lose events");
}

// Whether `text` is valid UTF-8 without a control byte: how every refusal echoes its input.
bool printable(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x20 || lead == 0x7f) return false;
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xc2 ? 0
                                   : lead < 0xe0 ? 2
                                   : lead < 0xf0 ? 3
                                   : lead < 0xf5 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Script script;
    std::string error;
    if (!script.parse(text, "fuzz.txt", error)) {
        if (error.rfind("fuzz.txt:", 0) != 0) fail("refusal without the name", error);
        if (error.find('\n') != std::string::npos) fail("refusal on two lines", error);
        if (!printable(error)) fail("refusal echoes a control byte or broken UTF-8", error);
        return 0;
    }
    if (!error.empty()) fail("accepted with an error", error);
    checkEvents(script);

    // Written out and read again, the script gives the same events (frames, kinds, places, files).
    Script again;
    const std::string written = writeBack(script.events());
    if (!again.parse(written, "again.txt", error)) fail("written-back script refused", error);
    if (again.events().size() != script.events().size()) fail("written-back script differs");
    for (std::size_t i = 0; i < script.events().size(); ++i) {
        const ScriptEvent& a = script.events()[i];
        const ScriptEvent& b = again.events()[i];
        if (a.frame != b.frame || a.kind != b.kind || a.x != b.x || a.y != b.y ||
            a.file != b.file || a.key != b.key || a.input != b.input || a.touchId != b.touchId ||
            a.keyCode != b.keyCode || a.menuKey != b.menuKey)
            fail("written-back event differs", written);
    }
    return 0;
}
