/*
 * Writes each line to the trace before standard error; either can be off independently.
 */
#include "engine/services/log.h"

#include <iostream>

#include "engine/services/trace.h"

namespace engine {

void Log::write(const std::string& text) {
    if (trace_ != nullptr) trace_->log(text);
    if (!quiet_) std::cerr << "tiltorbit: " << text << '\n';
}

}  // namespace engine
