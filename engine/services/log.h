// The log: one line per call to standard error ("tiltorbit: TEXT") and a "log" event in the
// trace it was given. The game's debug lines ("touch right", "game state 0", ...), the engine's
// services and the platform backends all write here; there is no other log path.
#pragma once

#include <string>

namespace engine {

class Trace;

class Log {
public:
    // `trace` (not owned, may be null) gets a "log" event per line; it must outlive the log.
    explicit Log(Trace* trace = nullptr) : trace_(trace) {}

    void write(const std::string& text);
    // Lines are not written to standard error while quiet (the trace still gets them).
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    Trace* trace_ = nullptr;
    bool quiet_ = false;
};

}  // namespace engine
