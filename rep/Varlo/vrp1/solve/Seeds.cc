#include "solve/Seeds.hh"

#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace Varlo {

std::uint64_t splitmix64(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::uint64_t process_seed(std::uint64_t run_seed, int rank) {
    // Mixed on one side only: (seed, rank) and (rank, seed) must not meet.
    return splitmix64(splitmix64(run_seed) ^ static_cast<std::uint64_t>(rank));
}

std::uint64_t trial_seed(std::uint64_t run_seed, unsigned int trial) {
    if (trial <= 1)
        return run_seed;
    // A different odd multiplier from process_seed's mixing keeps the two
    // derivations from meeting.
    return splitmix64(splitmix64(run_seed) + 0xD1B54A32D192ED03ull * trial);
}

std::uint64_t clock_seed() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return splitmix64(static_cast<std::uint64_t>(ns) ^
                      (static_cast<std::uint64_t>(getpid()) << 40));
}

void seed_generators(std::uint64_t seed) {
    unsigned short state[3] = {static_cast<unsigned short>(seed),
                               static_cast<unsigned short>(seed >> 16),
                               static_cast<unsigned short>(seed >> 32)};
    seed48(state);
    srand(static_cast<unsigned int>(seed >> 32) ^ static_cast<unsigned int>(seed));
}

} // namespace Varlo
