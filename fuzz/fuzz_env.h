// What the fuzz targets share: one quiet engine on the fake platform (for the services that
// need one, created on first use and kept for the process), and the way a target reports a
// broken promise.
#pragma once

#include <string>

#include "engine/engine.h"

namespace fuzz_env {

// The engine; its log lines go to the trace only, never to standard error.
engine::Engine& engine();

// Prints "NAME: WHAT DETAIL" and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* name, const std::string& what, const std::string& detail = "");

}  // namespace fuzz_env
