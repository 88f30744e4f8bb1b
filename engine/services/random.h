// The seedable random source: uniform integers over a closed range. The same seed gives the same
// sequence on every machine (own mapping from a 32-bit Mersenne Twister, no library distribution).
#pragma once

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(std::uint32_t seed = 1);
    void seed(std::uint32_t seed);
    // A uniformly distributed integer from `lo` to `hi`, both included (lo <= hi).
    int uniformInt(int lo, int hi);

private:
    std::mt19937 gen_;
};

}  // namespace engine
