#ifndef VARLO_PRO_TUNING_HH
#define VARLO_PRO_TUNING_HH

namespace Varlo {

// Figures of the search that no configuration line sets, by name with their
// published defaults; Run_Settings holds one of each.

// How the adaptive penalty weights move, after Vidal et al. (2012): after
// every `window` search results a weight moves toward the target share of
// feasible results, kept in [lowest, highest].
struct Penalty_Tuning {
    int window = 100;
    double lowest = 0.1;
    double highest = 100000.0;
};

// The biased fitness's diversity part: a member's contribution is its mean
// distance to its `closest` nearest in its group; the best `elite` by
// fitness stay near the top whatever their contribution.
struct Diversity_Tuning {
    int closest = 5;
    int elite = 4;
};

} // namespace Varlo

#endif
