/*
 * Steps the engine frame by frame and writes the dumps and screenshots asked for on the way and at
 * the end. step() asks the platform how many frames are due and runs them, and finish() writes the
 * final files and turns the results into an exit code. A failed write does not stop the run: it is
 * logged, remembered, and shows up as exit code 1.
 */
#include "runner/run.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/dump.h"
#include "runner/options.h"

namespace runner {

namespace {

// Why `path` could not be written, in a few words: what the file system says of its folder
// (the usual mistake), else of the path itself, else what the failed write left in errno (`err`).
std::string whyNotWritten(const std::string& path, int err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = fs::path(path).parent_path();
    // A bare file name has no folder part, so there is nothing to check there.
    if (!folder.empty()) {
        const fs::file_status status = fs::status(folder, ec);
        if (!fs::exists(status)) return "no such folder " + folder.string();
        if (!fs::is_directory(status)) return folder.string() + " is not a folder";
    }
    if (fs::is_directory(path, ec)) return "it is a folder";
    return err != 0 ? std::strerror(err) : "the write failed";
}

void logNotWritten(engine::Engine& engine, const char* what, const std::string& path, int err) {
    engine.log().write(std::string(what) + ": cannot write " +
                       oneLine(path + " (" + whyNotWritten(path, err) + ")"));
}

}  // namespace

bool writeDump(engine::Engine& engine, const std::string& path) {
    // Invalid UTF-8 in a string is replaced instead of making dump() throw.
    const std::string text =
        engine::dumpEngine(engine).dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    // Cleared so that an older error is not blamed for this failure; if it is still 0 afterwards,
    // the message falls back to "the write failed".
    errno = 0;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text << '\n';
    // Closing flushes the buffer, so a full disk may show only here; the test must come after it.
    out.close();
    if (!out) {
        // errno is passed by value before whyNotWritten() makes file system calls that may change
        // it.
        logNotWritten(engine, "dump", path, errno);
        return false;
    }
    return true;
}

bool writeScreenshot(engine::Engine& engine, const std::string& path) {
    const engine::DrawList frame = engine.buildDrawList();
    errno = 0;
    if (!engine.platform().screenshot(frame, path)) {
        logNotWritten(engine, "screenshot", path, errno);
        return false;
    }
    return true;
}

Runner::Runner(engine::Engine& engine, RunPlan plan) : engine_(engine), plan_(std::move(plan)) {
    input_.reserve(8);
}

bool Runner::over() const {
    // A limit of 0 is over before the first frame; a negative one never ends the run. `finished_`
    // keeps step() from running frames after finish().
    return finished_ || engine_.ended() || (plan_.frames >= 0 && frame_ >= plan_.frames);
}

bool Runner::step() {
    if (over()) return false;
    const int due = engine_.platform().waitForFrames();
    // Checks again before each frame: with two frames due and one left, only one runs. With none
    // due, the run still goes on.
    for (int i = 0; i < due && !over(); ++i) runFrame();
    return !over();
}

void Runner::runFrame() {
    // Emptied but not freed, so the buffer is reused from frame to frame; the sources then add to
    // it in turn.
    input_.clear();
    for (engine::InputSource* source : plan_.sources) source->collect(engine_, frame_, input_);
    engine_.tick(input_);
    if (plan_.script != nullptr) {
        // After the tick, so the files show the state that this frame's input led to, even if the
        // application ended in it.
        for (const ScriptEvent& ev : plan_.script->outputsAt(frame_)) {
            const bool written = ev.kind == ScriptEvent::Kind::Dump
                                     ? writeDump(engine_, ev.file)
                                     : writeScreenshot(engine_, ev.file);
            // `written` is worked out first, so an earlier failure does not keep later files from
            // being written.
            ok_ = ok_ && written;
        }
    }
    ++frame_;
}

int Runner::finish() {
    if (!finished_) {
        // Set first and checked above, so a second call writes nothing again and returns the same
        // code.
        finished_ = true;
        // The write stands left of && so that it happens even when `ok_` is already false.
        if (!plan_.dumpFile.empty()) ok_ = writeDump(engine_, plan_.dumpFile) && ok_;
        if (!plan_.screenshotFile.empty()) {
            ok_ = writeScreenshot(engine_, plan_.screenshotFile) && ok_;
        }
        // After the dump and screenshot, so that their failure lines are logged before the trace
        // gets its final flush.
        if (plan_.outputs != nullptr) ok_ = plan_.outputs->finish(engine_) && ok_;
    }
    return ok_ ? 0 : 1;
}

}  // namespace runner
