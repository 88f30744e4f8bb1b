#include "runner/run.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/dump.h"
#include "runner/options.h"

namespace runner {

bool writeDump(engine::Engine& engine, const std::string& path) {
    const std::string text =
        engine::dumpEngine(engine).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    out.close();
    if (!out) {
        engine.log().write("dump: cannot write " + oneLine(path));
        return false;
    }
    return true;
}

bool writeScreenshot(engine::Engine& engine, const std::string& path) {
    if (!engine.platform().screenshot(engine.buildDrawList(), path)) {
        engine.log().write("screenshot: cannot write " + oneLine(path));
        return false;
    }
    return true;
}

Runner::Runner(engine::Engine& engine, RunPlan plan) : engine_(engine), plan_(std::move(plan)) {
    input_.reserve(8);
}

bool Runner::over() const {
    return finished_ || engine_.ended() || (plan_.frames >= 0 && frame_ >= plan_.frames);
}

bool Runner::step() {
    if (over()) return false;
    const int due = engine_.platform().waitForFrames();
    for (int i = 0; i < due && !over(); ++i) runFrame();
    return !over();
}

void Runner::runFrame() {
    input_.clear();
    for (engine::InputSource* source : plan_.sources) source->collect(engine_, frame_, input_);
    engine_.tick(input_);
    if (plan_.script != nullptr) {
        for (const ScriptEvent& ev : plan_.script->outputsAt(frame_)) {
            const bool written = ev.kind == ScriptEvent::Kind::Dump
                                     ? writeDump(engine_, ev.file)
                                     : writeScreenshot(engine_, ev.file);
            ok_ = ok_ && written;
        }
    }
    ++frame_;
}

int Runner::finish() {
    if (!finished_) {
        finished_ = true;
        if (!plan_.dumpFile.empty()) ok_ = writeDump(engine_, plan_.dumpFile) && ok_;
        if (!plan_.screenshotFile.empty()) {
            ok_ = writeScreenshot(engine_, plan_.screenshotFile) && ok_;
        }
        if (plan_.outputs != nullptr) ok_ = plan_.outputs->finish(engine_) && ok_;
    }
    return ok_ ? 0 : 1;
}

}  // namespace runner
