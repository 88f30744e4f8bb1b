#include "engine/services/random.h"

#include <string>

#include "engine/misuse.h"

namespace engine {

Random::Random(std::uint32_t seed) : gen_(seed) {}

void Random::seed(std::uint32_t seed) {
    gen_.seed(seed);
}

int Random::uniformInt(int lo, int hi) {
    if (lo > hi) {
        misuse(("Random::uniformInt(" + std::to_string(lo) + ", " + std::to_string(hi) +
                "): the low end is above the high end; pass lo <= hi")
                   .c_str());
    }
    // Rejection sampling on the raw 32-bit output: values at or above the largest multiple of the
    // range are drawn again, so every result is equally likely and the mapping is the same on
    // every machine.
    const std::uint64_t range = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    const std::uint64_t span = std::uint64_t{1} << 32;
    const std::uint64_t limit = span - span % range;
    std::uint64_t raw;
    do {
        raw = static_cast<std::uint32_t>(gen_());
    } while (raw >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(raw % range));
}

}  // namespace engine
