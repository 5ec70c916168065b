#ifndef VARLO_SOLVE_SEEDS_HH
#define VARLO_SOLVE_SEEDS_HH

#include <cstdint>

namespace Varlo {

// One step of splitmix64: a bijection of 64-bit words that spreads every
// input bit over the whole output.
std::uint64_t splitmix64(std::uint64_t x);

// The seed of process `rank` in a run seeded with `run_seed`: neighbouring
// ranks and neighbouring run seeds give unrelated streams.
std::uint64_t process_seed(std::uint64_t run_seed, int rank);

// The seed trial `trial` (1, 2, ...) of a run seeded with `run_seed` runs
// from: the run seed itself for trial 1, so a one-trial run is the run it
// always was, and unrelated seeds after it. A run seeded with a trial's seed
// and one trial repeats that trial.
std::uint64_t trial_seed(std::uint64_t run_seed, unsigned int trial);

// A run seed from the clock, for runs that name none.
std::uint64_t clock_seed();

// Seeds the system's generators (those every operator draws from) with 48
// bits of `seed` for the real numbers and 32 other bits for the integers.
void seed_generators(std::uint64_t seed);

} // namespace Varlo

#endif
