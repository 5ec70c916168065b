#ifndef QUORRA_RANDOM_HH
#define QUORRA_RANDOM_HH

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

#endif
