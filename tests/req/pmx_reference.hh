#ifndef VRP_TESTS_REQ_PMX_REFERENCE_HH
#define VRP_TESTS_REQ_PMX_REFERENCE_HH

#include <vector>

#include "req/Solution.hh"

namespace req_test {

// Partially mapped crossover resolved the plain way: every clash searches the
// other parent's segment position by position, and a chain that finds more
// positions than the segment has is a mapping cycle, which leaves -1; then
// each -1 takes the smallest value the child lacks. The segment is
// limit1..limit2-1, as Crossover_PMX1::cross takes it.
inline int reference_pmx_value(int old_value, int l1, int l2, const std::vector<int>& s1,
                               const std::vector<int>& s2) {
    int nv = old_value;
    int finds = 0;
    for (;;) {
        int i = l1;
        while (i < l2 && s2[i] != nv)
            i++;
        if (i == l2)
            return nv;
        if (++finds > l2 - l1)
            return -1;
        nv = s1[i];
    }
}

// Scratch kept from call to call, so that the reference allocates no more
// than the operator it is timed against.
inline std::vector<int>& reference_pmx_scratch(int which) {
    static thread_local std::vector<int> scratch[3];
    return scratch[which];
}

inline void reference_pmx_complete(Varlo::Solution& s) {
    const int D = static_cast<int>(s.dimension());
    std::vector<int>& chosen = reference_pmx_scratch(2);
    chosen.assign(static_cast<std::size_t>(D), 0);
    for (int i = 0; i < D; i++)
        if (s.pos(i) >= 1 && s.pos(i) <= D)
            chosen[s.pos(i) - 1] = 1;
    int next = 0;
    for (int i = 0; i < D; i++) {
        if (s.pos(i) != -1)
            continue;
        while (next < D && chosen[next])
            next++;
        if (next == D)
            return;
        s.pos(i) = next + 1;
        chosen[next] = 1;
    }
}

inline void reference_pmx_cross(Varlo::Solution& sol1, Varlo::Solution& sol2, int limit1,
                                int limit2) {
    const int D = static_cast<int>(sol1.dimension());
    std::vector<int>& aux1 = reference_pmx_scratch(0);
    std::vector<int>& aux2 = reference_pmx_scratch(1);
    aux1.resize(static_cast<std::size_t>(D));
    aux2.resize(static_cast<std::size_t>(D));
    for (int i = 0; i < D; i++) {
        aux1[i] = sol1.pos(i);
        aux2[i] = sol2.pos(i);
    }
    for (int i = limit1; i < limit2; i++) {
        sol2.pos(i) = aux1[i];
        sol1.pos(i) = aux2[i];
    }
    for (int j = 0; j < D; j++) {
        if (j == limit1)
            j = limit2;
        sol1.pos(j) = reference_pmx_value(aux1[j], limit1, limit2, aux1, aux2);
        sol2.pos(j) = reference_pmx_value(aux2[j], limit1, limit2, aux2, aux1);
    }
    reference_pmx_complete(sol1);
    reference_pmx_complete(sol2);
}

} // namespace req_test

#endif
