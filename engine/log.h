// The engine's log: one line per call to standard error ("tiltorbit: TEXT"), and a "log" event
// in the trace. The game's debug lines ("touch right", "game state 0", ...) go here.
#pragma once

#include <string>

namespace engine {

class Log {
public:
    void write(const std::string& text);
    // Lines are not written to standard error while quiet (the trace still gets them).
    void setQuiet(bool quiet) { quiet_ = quiet; }

private:
    bool quiet_ = false;
};

}  // namespace engine
