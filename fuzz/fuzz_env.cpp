/*
 * Hands every caller the same engine, built on the first call and held through a static pointer,
 * and gives targets one way to print a broken promise and abort the process.
 */
#include "fuzz/fuzz_env.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tests/support/fake_platform.h"

namespace fuzz_env {

engine::Engine& engine() {
    static engine::Engine* const e = [] {
        // Never destroyed: libFuzzer may end the process from any point.
        auto* made = new engine::Engine(std::make_unique<testing_support::FakePlatform>(),
                                        engine::EngineDef{});
        made->log().setQuiet(true);
        return made;
    }();
    return *e;
}

void fail(const char* name, const std::string& what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s %s\n", name, what.c_str(), detail.c_str());
    std::abort();
}

}  // namespace fuzz_env
