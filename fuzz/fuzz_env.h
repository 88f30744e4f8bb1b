// What the engine-level fuzz targets share: one quiet engine on the fake platform whose assets
// folder is a fresh temporary folder, and whole-file helpers. Created on first use, kept for
// the process.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace fuzz_env {

// The engine (log lines go to the trace only) and its assets folder.
engine::Engine& engine();
const std::string& folder();

// Writes `bytes` to `path`, replacing it; aborts when that fails (the fuzzer cannot go on).
void writeFile(const std::string& path, const std::string& bytes);
// The whole file, or nothing when it cannot be read.
bool readFile(const std::string& path, std::string& out);

// Prints "NAME: WHAT DETAIL" and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* name, const std::string& what, const std::string& detail = "");

}  // namespace fuzz_env
