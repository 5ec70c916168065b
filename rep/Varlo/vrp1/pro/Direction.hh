#ifndef VARLO_PRO_DIRECTION_HH
#define VARLO_PRO_DIRECTION_HH

#include "Quorra/Quorra.hh"

namespace Varlo {

// Comparisons of costs in the problem's direction, the one place that knows
// which way is better. A direction other than minimize or maximize ranks
// nothing above anything, and a cost that is not a number is never better.

inline bool known_direction(Direction d) { return d == minimize || d == maximize; }

// `cost` is strictly better than `than`.
inline bool better(Direction d, double cost, double than) {
    return d == minimize ? cost < than : d == maximize ? cost > than : false;
}

// `cost` is better than `than`, or ties with it (ties count).
inline bool at_least_as_good(Direction d, double cost, double than) {
    return d == minimize ? cost <= than : d == maximize ? cost >= than : false;
}

} // namespace Varlo

#endif
