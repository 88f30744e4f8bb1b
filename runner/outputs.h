// The files a run writes as it goes: the trace (a file or standard output) and the host message
// file. Opened before anything runs, so a path that cannot be written is refused up front; a
// write that fails later (a full disk) sticks to its stream and is reported at the end, once.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "runner/options.h"

namespace runner {

class RunOutputs {
public:
    // Opens the --trace and --host files of `options`; false with `error` set when one cannot be
    // created.
    bool open(const Options& options, std::string& error);
    // Sends the engine's trace to the trace file and each host message to the host file, one
    // JSON text a line (flushed per line); with `logHost`, host messages also go to the log.
    void attach(engine::Engine& engine, bool logHost);
    // At the end of the run: flushes both files and logs one line for each whose writes failed at
    // any time during the run ("trace: cannot write FILE"). False when one did.
    bool finish(engine::Engine& engine);

private:
    std::unique_ptr<std::ofstream> traceFile_;
    std::ostream* trace_ = nullptr;
    std::string traceName_;
    std::unique_ptr<std::ofstream> hostFile_;
    std::string hostName_;
};

}  // namespace runner
