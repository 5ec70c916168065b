#ifndef QUORRA_RANDOM_HH
#define QUORRA_RANDOM_HH

#include <cstdint>
#include <cstdlib>

// The only random sources of the system: drand48 for reals, rand for integers.

inline double rand01() { return drand48(); }

// Uniform integer in [min, max] up to the bias of the remainder; max >= min.
inline int rand_int(float min, float max) {
    int value = rand();
    int range = static_cast<int>(max - min);
    int order = value % (range + 1);
    return static_cast<int>(min + order);
}

inline void random_seed(long seed) {
    srand48(seed);
    srand(static_cast<unsigned int>(seed));
}

// The generator behind rand01(), stepped in batches for a caller that makes
// many draws in a row (the mutation's hill climb) rather than through one
// library call each: x becomes (a x + c) mod 2^48 with drand48's constants, and the value
// drawn is x / 2^48. The state is taken over from the library and handed back,
// so the draws and everything after them are those of one rand01() call per
// pair. Four draws are computed at once from one state, by the composed steps,
// which keeps the multiplications from waiting on each other.
class Rand01Batch {
    static constexpr std::uint64_t mask = (1ull << 48) - 1;
    static constexpr std::uint64_t a1 = 0x5DEECE66Dull, c1 = 0xB;
    static constexpr std::uint64_t a2 = (a1 * a1) & mask, c2 = (a1 * c1 + c1) & mask;
    static constexpr std::uint64_t a3 = (a1 * a2) & mask, c3 = (a1 * c2 + c1) & mask;
    static constexpr std::uint64_t a4 = (a1 * a3) & mask, c4 = (a1 * c3 + c1) & mask;
    std::uint64_t x;

public:
    Rand01Batch() {
        unsigned short any[3] = {0, 0, 0};
        const unsigned short* old = seed48(any);
        x = static_cast<std::uint64_t>(old[0]) | static_cast<std::uint64_t>(old[1]) << 16 |
            static_cast<std::uint64_t>(old[2]) << 32;
    }
    ~Rand01Batch() {
        unsigned short state[3] = {static_cast<unsigned short>(x),
                                   static_cast<unsigned short>(x >> 16),
                                   static_cast<unsigned short>(x >> 32)};
        seed48(state);
    }
    Rand01Batch(const Rand01Batch&) = delete;
    Rand01Batch& operator=(const Rand01Batch&) = delete;

    // The next `count` (at most 64) draws as bits: bit k is set when draw k
    // is below limit / 2^48.
    std::uint64_t below(int count, std::uint64_t limit) {
        std::uint64_t bits = 0;
        int k = 0;
        for (; k + 4 <= count; k += 4) {
            const std::uint64_t x1 = (a1 * x + c1) & mask, x2 = (a2 * x + c2) & mask;
            const std::uint64_t x3 = (a3 * x + c3) & mask, x4 = (a4 * x + c4) & mask;
            bits |= static_cast<std::uint64_t>(x1 < limit) << k |
                    static_cast<std::uint64_t>(x2 < limit) << (k + 1) |
                    static_cast<std::uint64_t>(x3 < limit) << (k + 2) |
                    static_cast<std::uint64_t>(x4 < limit) << (k + 3);
            x = x4;
        }
        for (; k < count; k++) {
            x = (a1 * x + c1) & mask;
            bits |= static_cast<std::uint64_t>(x < limit) << k;
        }
        return bits;
    }
};


#endif
