/*
 * Owns the output streams of a run from start to end. open() creates the files, attach() then
 * hooks the trace and the host messages to the engine, and finish() writes the replay and reports
 * streams that failed. A failed write leaves its mark on the stream, so nothing is checked in
 * between. attach() hands out plain pointers to the streams, so this object must stay alive as
 * long as the engine may write to them.
 */
#include "runner/outputs.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace runner {

namespace {

std::unique_ptr<std::ofstream> create(const std::string& path, const char* flag,
                                      std::string& error) {
    // Truncates at once, so an existing file loses its contents even if a later step of the
    // start-up fails.
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*file) {
        error = std::string(flag) + ": cannot create " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    return file;
}

}  // namespace

bool RunOutputs::open(const Options& options, std::string& error) {
    // Standard output is only pointed to, not owned; `trace_` hides from the other methods which
    // of the two it is.
    if (options.trace == "-") {
        trace_ = &std::cout;
        traceName_ = "standard output";
    } else if (!options.trace.empty()) {
        traceFile_ = create(options.trace, "--trace", error);
        if (!traceFile_) return false;
        trace_ = traceFile_.get();
        traceName_ = options.trace;
    }
    if (!options.host.empty()) {
        hostFile_ = create(options.host, "--host", error);
        if (!hostFile_) return false;
        hostName_ = options.host;
    }
    if (!options.record.empty()) {
        recordFile_ = create(options.record, "--record", error);
        if (!recordFile_) return false;
        recordName_ = options.record;
    }
    return true;
}

void RunOutputs::attach(engine::Engine& engine, bool logHost) {
    if (trace_ != nullptr) engine.trace().setOutput(trace_);
    if (hostFile_) {
        // The sink keeps the bare stream pointer, not this object.
        std::ofstream* file = hostFile_.get();
        engine.host().addSink([file](const std::string& json) {
            *file << json << '\n';
            file->flush();
        });
    }
    if (logHost) {
        engine::Engine* e = &engine;
        engine.host().addSink([e](const std::string& json) { e->log().write("host: " + json); });
    }
}

long framesRun(const engine::Engine& engine) {
    // The tick in which the application ends does not count itself in engine.frame().
    return engine.frame() + (engine.ended() ? 1 : 0);
}

bool RunOutputs::finish(engine::Engine& engine) {
    bool ok = true;
    if (recordFile_) {
        // Without a recorder the file was still created by open() and stays empty.
        if (recorder_ != nullptr) *recordFile_ << recorder_->text(framesRun(engine));
        // The flush pushes out buffered text, and the stream also tests false if an earlier write
        // failed.
        if (!recordFile_->flush()) {
            engine.log().write("record: cannot write " + oneLine(recordName_));
            ok = false;
        }
    }
    // The host file first: its failure is still logged into a working trace.
    if (hostFile_ && !hostFile_->flush()) {
        engine.log().write("host: cannot write " + oneLine(hostName_));
        ok = false;
    }
    // Last, so that the lines logged above are covered by this flush when they go into the trace.
    if (trace_ != nullptr && !trace_->flush()) {
        engine.log().write("trace: cannot write " + oneLine(traceName_));
        ok = false;
    }
    return ok;
}

}  // namespace runner
