// One log line from a backend: to the engine's log while an engine exists (so it also reaches
// the trace), else to standard error. Never to standard output.
#pragma once

#include <string>

namespace platform {

void logLine(const std::string& text);

}  // namespace platform
