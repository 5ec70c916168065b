/*
 * Sets the penalty weights of a search and moves them by its results. start() clears the counts
 * and gives the first weights, record() then scales them once per full window, and stricter()
 * hands out a raised copy without touching them.
 */
#include "req/Penalty_Control.hh"

#include <algorithm>

#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

void Penalty_Control::start(const Problem& pbm) {
    _results = _load_within = _time_within = 0;
    if (!adaptive()) {
        _weights = fixed_weights(pbm);
        return;
    }
    const int n = pbm.nCustomers();
    double longest = 0.0;
    int heaviest = 0;
    for (int i = 0; i <= n; i++) {
        // On demand, the depot's legs: a pass over every pair would cost
        // seconds at the sizes that compute their legs.
        for (int j = 0; j <= n && (i == 0 || !pbm.distances_on_demand()); j++)
            longest = std::max(longest, pbm.distance(i, j));
        if (i > 0)
            heaviest = std::max(heaviest, pbm.demand(i));
    }
    // A longest leg of 80 over a largest demand of 20 starts the load weight at 4; with no demand
    // at all, 1.0 avoids a division by zero.
    const double ratio = heaviest > 0 ? longest / heaviest : 1.0;
    _weights.load = std::max(_tuning.lowest, std::min(1000.0, ratio));
    _weights.time = 1.0;
}

double Penalty_Control::adjusted(double weight, int within) const {
    // With a window of 100 and a target of 0.2, 12 results within the limit turn weight 4 into
    // 4.8, 30 into 3.4, and 18 leave it.
    const double share = static_cast<double>(within) / _tuning.window;
    if (share < _target - 0.05)
        return std::min(_tuning.highest, weight * 1.2);
    if (share > _target + 0.05)
        return std::max(_tuning.lowest, weight * 0.85);
    return weight;
}

bool Penalty_Control::record(const Plan_Figures& result) {
    if (!adaptive())
        return false;
    _results++;
    _load_within += result.load_excess == 0 ? 1 : 0;
    _time_within += result.time_excess <= 0.0 ? 1 : 0;
    if (_results < _tuning.window)
        return false;
    const Penalty_Weights before = _weights;
    _weights.load = adjusted(_weights.load, _load_within);
    _weights.time = adjusted(_weights.time, _time_within);
    _results = _load_within = _time_within = 0;
    // False also after a full window when both weights stayed in the target band or sat at a
    // bound.
    return _weights != before;
}

Penalty_Weights Penalty_Control::stricter(double factor) const {
    Penalty_Weights w = _weights;
    w.load *= factor;
    w.time *= factor;
    return w;
}

} // namespace Varlo
