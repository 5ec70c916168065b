#ifndef VARLO_STRUCTURES_HH
#define VARLO_STRUCTURES_HH

#include <cstdint>

namespace Varlo {

// The skeleton's counters (generations, trials, settings) are 32 bits wide on
// every platform; state variables store them in 4 bytes.
using uint32 = std::uint32_t;

// All times are microseconds held as single-precision floats.
using microseconds = float;

// One entry of a fitness table: a solution's index and its fitness.
struct individual {
    int index;
    double fitness;
};

} // namespace Varlo

#endif
