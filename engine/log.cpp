/*
 * Sends each text to an existing engine's trace and, unless quiet, to standard error.
 */
#include "engine/log.h"

#include <iostream>

#include "engine/engine.h"

namespace engine {

void Log::write(const std::string& text) {
    if (Engine::exists()) Engine::current().trace().log(text);
    if (!quiet_) std::cerr << "tiltorbit: " << text << '\n';
}

}  // namespace engine
