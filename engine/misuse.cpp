/*
 * Prints the message, then aborts, so no destructors or exit handlers run.
 */
#include "engine/misuse.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

void misuse(const char* message) {
    std::fprintf(stderr, "tiltorbit: %s\n", message);
    std::abort();
}

}  // namespace engine
