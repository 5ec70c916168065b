#ifndef VRP_TESTS_PRO_BIASED_REFERENCE_HH
#define VRP_TESTS_PRO_BIASED_REFERENCE_HH

#include <algorithm>
#include <random>
#include <vector>

#include "Quorra/Quorra.hh"

namespace pro_test {

// The biased fitness and the survivors written the plain way from what
// Biased_Fitness promises, slow and obvious, to check it against.
struct Biased_Table {
    std::vector<double> fitness;
    std::vector<bool> feasible;
    std::vector<std::vector<double>> distance;
    ::Direction direction = ::minimize;

    int size() const { return static_cast<int>(fitness.size()); }
    bool better(int a, int b) const {
        if (fitness[a] != fitness[b])
            return direction == ::maximize ? fitness[a] > fitness[b] : fitness[a] < fitness[b];
        return a < b;
    }

    // The biased fitness of the members `in` marks, each within its kind.
    std::vector<double> biased(const std::vector<bool>& in, int closest, int elite) const {
        std::vector<double> value(fitness.size(), 0.0);
        for (const bool kind : {true, false}) {
            std::vector<int> group;
            for (int i = 0; i < size(); i++)
                if (in[i] && feasible[i] == kind)
                    group.push_back(i);
            const int s = static_cast<int>(group.size());
            if (s < 2)
                continue;
            std::vector<double> contribution(fitness.size(), 0.0);
            for (int a : group) {
                std::vector<double> d;
                for (int b : group)
                    if (b != a)
                        d.push_back(distance[a][b]);
                std::sort(d.begin(), d.end());
                const int k = std::min(closest, s - 1);
                double sum = 0.0;
                for (int i = 0; i < k; i++)
                    sum += d[i];
                contribution[a] = sum / k;
            }
            for (int a : group) {
                int fitness_rank = 0, diversity_rank = 0;
                for (int b : group) {
                    if (b == a)
                        continue;
                    fitness_rank += better(b, a) ? 1 : 0;
                    const bool more_diverse = contribution[b] != contribution[a]
                                                  ? contribution[b] > contribution[a]
                                                  : b < a;
                    diversity_rank += more_diverse ? 1 : 0;
                }
                const double weight = std::max(0.0, 1.0 - static_cast<double>(elite) / s);
                // The diversity rank over (s - 1) first: equal values round alike.
                const double diversity = static_cast<double>(diversity_rank) / (s - 1);
                value[a] = static_cast<double>(fitness_rank) / (s - 1) + weight * diversity;
            }
        }
        return value;
    }

    // The kept members by fitness, then the removed in the order of removal.
    std::vector<int> survivors(int keep, int closest, int elite) const {
        const int n = size();
        keep = std::min(keep, n);
        std::vector<bool> in(fitness.size(), true);
        int feasible_count = 0;
        for (int i = 0; i < n; i++)
            feasible_count += feasible[i] ? 1 : 0;
        const int infeasible_count = n - feasible_count;
        // Half of the places (rounded down) to the feasible, the rest to the
        // infeasible; a kind short of its half leaves the places to the other.
        int keep_feasible = keep / 2;
        if (keep - keep_feasible > infeasible_count)
            keep_feasible = keep - infeasible_count;
        keep_feasible = std::min(keep_feasible, feasible_count);
        const int keep_kind[2] = {keep - keep_feasible, keep_feasible};
        std::vector<int> removed;
        for (const bool kind : {true, false}) {
            for (;;) {
                std::vector<int> group;
                for (int i = 0; i < n; i++)
                    if (in[i] && feasible[i] == kind)
                        group.push_back(i);
                if (static_cast<int>(group.size()) <= keep_kind[kind ? 1 : 0])
                    break;
                const std::vector<double> value = biased(in, closest, elite);
                int out = -1;
                for (const bool clones_only : {true, false}) {
                    for (int i : group) {
                        bool clone = false;
                        for (int j : group)
                            clone = clone || (j != i && distance[i][j] <= 0.0);
                        if (clones_only && !clone)
                            continue;
                        if (out < 0 || value[i] > value[out])
                            out = i;
                    }
                    if (out >= 0)
                        break;
                }
                in[out] = false;
                removed.push_back(out);
            }
        }
        std::vector<int> order;
        for (int i = 0; i < n; i++)
            if (in[i])
                order.push_back(i);
        std::sort(order.begin(), order.end(), [this](int a, int b) { return better(a, b); });
        order.insert(order.end(), removed.begin(), removed.end());
        return order;
    }
};

// A random table: fitness from a few values (ties), both kinds, distances
// from a few values with zeros (clones, across the kinds too).
inline Biased_Table random_biased_table(std::mt19937& gen, int n) {
    Biased_Table t;
    t.direction = gen() % 2 ? ::maximize : ::minimize;
    t.distance.assign(static_cast<std::size_t>(n), std::vector<double>(static_cast<std::size_t>(n), 0.0));
    for (int i = 0; i < n; i++) {
        t.fitness.push_back(static_cast<double>(gen() % 7));
        t.feasible.push_back(gen() % 3 != 0);
        for (int j = 0; j < i; j++) {
            const double d = gen() % 6 == 0 ? 0.0 : static_cast<double>(gen() % 10) / 10.0;
            t.distance[i][j] = t.distance[j][i] = d;
        }
    }
    return t;
}

} // namespace pro_test

#endif
