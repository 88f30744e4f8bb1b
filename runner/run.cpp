#include "runner/run.h"

#include <fstream>

#include "engine/dump.h"

namespace runner {

bool writeDump(engine::Engine& engine, const std::string& path) {
    const std::string text =
        engine::dumpEngine(engine).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    out.close();
    if (!out) {
        engine.log().write("dump: cannot write " + path);
        return false;
    }
    return true;
}

bool writeScreenshot(engine::Engine& engine, const std::string& path) {
    if (!engine.platform().screenshot(engine.buildDrawList(), path)) {
        engine.log().write("screenshot: cannot write " + path);
        return false;
    }
    return true;
}

namespace {

// One frame: the sources' input, the tick, then the script's outputs for that frame.
bool runOneFrame(engine::Engine& engine, const RunPlan& plan, int frame,
                 std::vector<engine::InputEvent>& input) {
    input.clear();
    for (InputSource* source : plan.sources) source->collect(engine, frame, input);
    engine.tick(input);
    bool ok = true;
    if (plan.script != nullptr) {
        for (const ScriptEvent& ev : plan.script->outputsAt(frame)) {
            const bool written = ev.kind == ScriptEvent::Kind::Dump
                                     ? writeDump(engine, ev.file)
                                     : writeScreenshot(engine, ev.file);
            ok = ok && written;
        }
    }
    return ok;
}

}  // namespace

int runFrames(engine::Engine& engine, const RunPlan& plan) {
    bool ok = true;
    int frame = 0;
    std::vector<engine::InputEvent> input;
    auto more = [&] { return !engine.ended() && (plan.frames < 0 || frame < plan.frames); };

    while (more()) {
        const int due = plan.headless ? 1 : engine.platform().waitForFrames();
        for (int i = 0; i < due && more(); ++i) {
            ok = runOneFrame(engine, plan, frame, input) && ok;
            ++frame;
        }
    }

    if (!plan.dumpFile.empty()) ok = writeDump(engine, plan.dumpFile) && ok;
    if (!plan.screenshotFile.empty()) ok = writeScreenshot(engine, plan.screenshotFile) && ok;
    return ok ? 0 : 1;
}

}  // namespace runner
