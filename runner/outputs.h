// The files a run writes: the trace (a file or standard output) and the host message file as it
// goes, the --record replay at the end. Opened (the record file only checked) before anything
// runs, so a path that cannot be written is refused up front; a write that fails later (a full
// disk) sticks to its stream and is reported at the end, once. The record file is replaced
// atomically through the platform's persistence at the end: an earlier recording at that path
// stays whole until then, whatever happens to the run.
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "engine/engine.h"
#include "runner/options.h"
#include "runner/recorder.h"

namespace runner {

class RunOutputs {
public:
    // Opens the --trace, --host and --record files of `options`; false with `error` set when one
    // cannot be created.
    bool open(const Options& options, std::string& error);
    // The recording that finish() writes to the --record file (not owned; must outlive this).
    void setRecorder(const Recorder* recorder) { recorder_ = recorder; }
    // Sends the engine's trace to the trace file and each host message to the host file, one
    // JSON text a line (flushed per line); with `logHost`, host messages also go to the log.
    void attach(engine::Engine& engine, bool logHost);
    // At the end of the run: writes the replay of every frame run, flushes the files and logs one
    // line for each whose writes failed at any time during the run ("trace: cannot write FILE").
    // False when one did.
    bool finish(engine::Engine& engine);

private:
    std::unique_ptr<std::ofstream> traceFile_;
    std::ostream* trace_ = nullptr;
    std::string traceName_;
    std::unique_ptr<std::ofstream> hostFile_;
    std::string hostName_;
    std::string recordName_;
    const Recorder* recorder_ = nullptr;
};

// Frames a run on `engine` has run so far, the tick in which the application ended included.
long framesRun(const engine::Engine& engine);

}  // namespace runner
