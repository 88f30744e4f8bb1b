#include "runner/outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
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

// Whether a file can be written at `path` later, checked without touching what is there: an
// earlier recording stays whole until the new one replaces it.
bool canWrite(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(st)) {
        error = path + " is a folder, not a file";
        return false;
    }
    if (std::filesystem::exists(st)) {
        if (::access(path.c_str(), W_OK) != 0) {
            error = "cannot write " + path + " (" + std::strerror(errno) + ")";
            return false;
        }
        return true;
    }
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    const std::string folder = parent.empty() ? "." : parent.string();
    if (!std::filesystem::is_directory(folder, ec)) {
        error = "cannot create " + path + " (no folder " + folder + ")";
        return false;
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        error = "cannot create " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

}  // namespace

bool RunOutputs::open(const Options& options, std::string& error) {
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
        if (!canWrite(options.record, error)) {
            error = "--record: " + error;
            return false;
        }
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
    if (!recordName_.empty() && recorder_ != nullptr) {
        // Atomically, as the store is saved: a run killed before its end leaves the earlier
        // file whole, and a reader never sees half a recording.
        std::string error;
        if (!engine.platform().persistence().replace(recordName_,
                                                     recorder_->text(framesRun(engine)), error)) {
            engine.log().write("record: cannot write " + oneLine(recordName_) + " (" + error + ")");
            ok = false;
        }
    }
    // The host file first: its failure is still logged into a working trace.
    if (hostFile_ && !hostFile_->flush()) {
        engine.log().write("host: cannot write " + oneLine(hostName_));
        ok = false;
    }
    if (trace_ != nullptr && !trace_->flush()) {
        engine.log().write("trace: cannot write " + oneLine(traceName_));
        ok = false;
    }
    return ok;
}

}  // namespace runner
