/*
 * Passes a line to the current engine's log, or prints it with a prefix when no engine exists.
 */
#include "platform/platform_log.h"

#include <cstdio>

#include "engine/engine.h"

namespace platform {

void logLine(const std::string& text) {
    if (engine::Engine::exists()) {
        engine::Engine::current().log().write(text);
    } else {
        std::fprintf(stderr, "tiltorbit: %s\n", text.c_str());
    }
}

}  // namespace platform
