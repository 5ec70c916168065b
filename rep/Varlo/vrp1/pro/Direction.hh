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

// `cost` beats `than` by more than `margin`.
inline bool better_by(Direction d, double cost, double than, double margin) {
    return d == minimize ? cost < than - margin : d == maximize ? cost > than + margin : false;
}

// The other way: what is best in one is worst in the other.
inline Direction opposite(Direction d) {
    return d == minimize ? maximize : d == maximize ? minimize : d;
}

// The direction a choice looks in: the problem's, or its opposite for a
// choice of bad solutions (a selection's `remplace`).
inline Direction preferred(Direction d, bool remplace) { return remplace ? opposite(d) : d; }

// Of the highest and the lowest value of a set, whether the highest is its best.
inline bool highest_is_best(Direction d) { return d != minimize; }

// `cost` is better than `than`, or ties with it (ties count).
inline bool at_least_as_good(Direction d, double cost, double than) {
    return d == minimize ? cost <= than : d == maximize ? cost >= than : false;
}

} // namespace Varlo

#endif
