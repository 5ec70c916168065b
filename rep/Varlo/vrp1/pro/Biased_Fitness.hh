#ifndef VARLO_PRO_BIASED_FITNESS_HH
#define VARLO_PRO_BIASED_FITNESS_HH

#include <vector>

#include "Quorra/Quorra.hh"
#include "pro/Tuning.hh"

namespace Varlo {

// A population seen as fitness, a feasible and an infeasible group, and a
// distance between any two members, from which the biased fitness of
// Vidal et al., "A hybrid genetic algorithm for multidepot and periodic
// vehicle routing problems", Operations Research 60 (2012), is computed:
// within its group, a member's rank by fitness over (size - 1) plus
// (1 - elite / size) times its rank by diversity contribution (the mean
// distance to its `closest` nearest in the group, the larger the better) over
// (size - 1). Lower is better; the best `elite` by fitness stay near the top
// whatever their contribution (Diversity_Tuning).
class Biased_Fitness {
public:
    const Diversity_Tuning& tuning() const { return _tuning; }
    void tuning(const Diversity_Tuning& tuning) { _tuning = tuning; }

    // n members, their distances unset.
    void reset(int n, Direction direction);
    int size() const { return _n; }
    void member(int i, double fitness, bool feasible);
    void distance(int i, int j, double d);
    double distance(int i, int j) const { return _distance[static_cast<std::size_t>(i) * _n + j]; }

    // The biased fitness of every member still in, into value(i).
    void compute();
    double value(int i) const { return _biased[i]; }

    // Takes members out one at a time until `keep` remain, split between the
    // groups so that each keeps at least keep / 2 when it can: in a group
    // above its share, a clone (at distance 0 from another member) goes
    // first, then the worst biased fitness, recomputed after each removal.
    // order: the members kept, best fitness first, then those removed, in
    // the order of removal.
    void survivors(int keep, std::vector<int>& order);

private:
    int _n = 0;
    Direction _direction = minimize;
    Diversity_Tuning _tuning;
    std::vector<double> _fitness, _distance, _biased, _scratch;
    std::vector<char> _feasible, _in;
    std::vector<int> _group, _by, _removed;

    bool better(int a, int b) const;
    void compute_group(bool feasible);
    int count(bool feasible) const;
    int removal(bool feasible) const;
};

} // namespace Varlo

#endif
