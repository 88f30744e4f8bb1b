#include "runner/outputs.h"

#include <cerrno>
#include <cstring>
#include <iostream>

namespace runner {

namespace {

std::unique_ptr<std::ofstream> create(const std::string& path, const char* flag,
                                      std::string& error) {
    auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
    if (!*file) {
        error = std::string(flag) + ": cannot create " + path + " (" + std::strerror(errno) + ")";
        return nullptr;
    }
    return file;
}

}  // namespace

bool RunOutputs::open(const Options& options, std::string& error) {
    if (options.trace == "-") {
        trace_ = &std::cout;
    } else if (!options.trace.empty()) {
        traceFile_ = create(options.trace, "--trace", error);
        if (!traceFile_) return false;
        trace_ = traceFile_.get();
    }
    if (!options.host.empty()) {
        hostFile_ = create(options.host, "--host", error);
        if (!hostFile_) return false;
    }
    return true;
}

void RunOutputs::attach(engine::Engine& engine, bool logHost) {
    if (trace_ != nullptr) engine.trace().setOutput(trace_);
    if (hostFile_) {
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

}  // namespace runner
