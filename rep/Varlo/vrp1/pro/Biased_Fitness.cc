/*
 * Ranks a population by a mix of cost and distance, and cuts it down to the members worth keeping.
 * After reset() the caller fills in each member and each pair's distance; survivors() then drops
 * members from the feasible and the infeasible group in turn, rescoring the group before each
 * removal. Members are flagged out rather than erased, so indices stay valid until the next
 * reset().
 */
#include "pro/Biased_Fitness.hh"

#include <algorithm>

#include "pro/Direction.hh"

namespace Varlo {

void Biased_Fitness::reset(int n, Direction direction) {
    _n = n;
    _direction = direction;
    const std::size_t size = static_cast<std::size_t>(n);
    _fitness.assign(size, 0.0);
    _biased.assign(size, 0.0);
    _feasible.assign(size, 0);
    _in.assign(size, 1);
    // Every pair starts at distance 0, which removal() takes for a clone, so each pair needs its
    // distance set before survivors().
    _distance.assign(size * size, 0.0);
}

void Biased_Fitness::member(int i, double fitness, bool feasible) {
    _fitness[i] = fitness;
    _feasible[i] = feasible ? 1 : 0;
}

void Biased_Fitness::distance(int i, int j, double d) {
    _distance[static_cast<std::size_t>(i) * _n + j] = d;
    _distance[static_cast<std::size_t>(j) * _n + i] = d;
}

// Ties by position, so the ranks are the same however the table came.
bool Biased_Fitness::better(int a, int b) const {
    const double fa = _fitness[a], fb = _fitness[b];
    if (fa != fb)
        return Varlo::better(_direction, fa, fb);
    return a < b;
}

int Biased_Fitness::count(bool feasible) const {
    int c = 0;
    for (int i = 0; i < _n; i++)
        c += _in[i] && _feasible[i] == feasible ? 1 : 0;
    return c;
}

void Biased_Fitness::compute_group(bool feasible) {
    _group.clear();
    for (int i = 0; i < _n; i++)
        if (_in[i] && (_feasible[i] != 0) == feasible)
            _group.push_back(i);
    const int s = static_cast<int>(_group.size());
    if (s == 0)
        return;
    // A lone member has no neighbour to measure and would make s - 1 a zero divisor below.
    if (s == 1) {
        _biased[_group[0]] = 0.0;
        return;
    }
    // Contribution of each member, kept in _biased until the ranks replace it.
    const int closest = std::min(_tuning.closest, s - 1);
    for (int a : _group) {
        _scratch.clear();
        for (int b : _group)
            if (b != a)
                _scratch.push_back(distance(a, b));
        std::partial_sort(_scratch.begin(), _scratch.begin() + closest, _scratch.end());
        double sum = 0.0;
        for (int k = 0; k < closest; k++)
            sum += _scratch[k];
        _biased[a] = sum / closest;
    }
    _by = _group;
    std::sort(_by.begin(), _by.end(), [this](int a, int b) {
        return _biased[a] != _biased[b] ? _biased[a] > _biased[b] : a < b;
    });
    // _scratch changes role here, from one member's list of distances to a table of diversity
    // ranks indexed by member.
    _scratch.assign(static_cast<std::size_t>(_n), 0.0);
    for (int r = 0; r < s; r++)
        _scratch[_by[r]] = static_cast<double>(r) / (s - 1); // diversity rank
    std::sort(_group.begin(), _group.end(), [this](int a, int b) { return better(a, b); });
    // With elite 4 and a group of 10 the weight is 0.6; in a group no larger than elite it is 0,
    // and fitness alone decides.
    const double weight = std::max(0.0, 1.0 - static_cast<double>(_tuning.elite) / s);
    for (int r = 0; r < s; r++) {
        const int i = _group[r];
        _biased[i] = static_cast<double>(r) / (s - 1) + weight * _scratch[i];
    }
}

void Biased_Fitness::compute() {
    compute_group(true);
    compute_group(false);
}

// A clone with the worse biased fitness of its kind first, else the worst.
int Biased_Fitness::removal(bool feasible) const {
    int worst_clone = -1, worst = -1;
    for (int i = 0; i < _n; i++) {
        if (!_in[i] || (_feasible[i] != 0) != feasible)
            continue;
        // The comparison is strict, so among equal values the lowest index goes.
        if (worst < 0 || _biased[i] > _biased[worst])
            worst = i;
        bool clone = false;
        for (int j = 0; j < _n && !clone; j++)
            clone = j != i && _in[j] && _feasible[j] == _feasible[i] && distance(i, j) <= 0.0;
        if (clone && (worst_clone < 0 || _biased[i] > _biased[worst_clone]))
            worst_clone = i;
    }
    return worst_clone >= 0 ? worst_clone : worst;
}

void Biased_Fitness::survivors(int keep, std::vector<int>& order) {
    keep = std::min(keep, _n);
    const int feasible = count(true), infeasible = count(false);
    // With keep 10, 3 feasible and 12 infeasible members give shares of 3 and 7; 12 feasible and 3
    // infeasible give 7 and 3.
    const int keep_feasible = std::min(feasible, std::max(keep / 2, keep - infeasible));
    const int keep_infeasible = keep - keep_feasible;
    std::vector<int>& removed = _removed;
    removed.clear();
    for (const bool kind : {true, false}) {
        const int target = kind ? keep_feasible : keep_infeasible;
        int left = kind ? feasible : infeasible;
        while (left > target) {
            compute_group(kind);
            const int out = removal(kind);
            _in[out] = 0;
            removed.push_back(out);
            left--;
        }
    }
    // The last removal left the scores of its group out of date, and a group that lost nobody was
    // not scored at all, so both are computed for the members kept.
    compute();
    order.clear();
    for (int i = 0; i < _n; i++)
        if (_in[i])
            order.push_back(i);
    std::sort(order.begin(), order.end(), [this](int a, int b) { return better(a, b); });
    order.insert(order.end(), removed.begin(), removed.end());
}

} // namespace Varlo
