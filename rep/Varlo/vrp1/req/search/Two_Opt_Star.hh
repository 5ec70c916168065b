/*
 * Each try cuts two routes once, prices the two rejoined routes in constant time from the running
 * costs and loads kept in the cells, and rewrites both only if the change improves the penalised
 * cost. One try keeps every piece in its direction; the other joins head to head and tail to tail.
 */
#ifndef VARLO_REQ_SEARCH_TWO_OPT_STAR_HH
#define VARLO_REQ_SEARCH_TWO_OPT_STAR_HH

// The descent's 2-opt* exchanges of route ends between two routes. Only Descent.cc includes this,
// so that every try is inlined where the descent makes it.

#include <algorithm>

#include "req/search/Descent.hh"

namespace Varlo {

// With routes a b c and x y z, pu = 1 and pv = 2 give a z and x y b c. A tail's cost is the
// route's cost less cost_to at its first point, since the leg into that point is replaced by the
// new one.
inline bool Descent::exchange_tails(int ru, int pu, int rv, int pv) {
    const Cell* s = cells(ru);
    const Cell* t = cells(rv);
    const Route& one = _routes[ru];
    const Route& two = _routes[rv];
    const double cost_1 =
        s[pu].cost_to + d(s[pu].point, t[pv + 1].point) + (two.cost - t[pv + 1].cost_to);
    const double cost_2 =
        t[pv].cost_to + d(t[pv].point, s[pu + 1].point) + (one.cost - s[pu + 1].cost_to);
    const long long load_1 = s[pu].load_to + (two.load - t[pv].load_to);
    const long long load_2 = t[pv].load_to + (one.load - s[pu].load_to);
    const double change = change_of_two(cost_1, load_1, cost_2, load_2, one, two);
    if (!improves(change))
        return false;
    rewrite(ru, {{ru, 1, pu, false}, {rv, pv + 1, two.size, false}}, rv,
            {{rv, 1, pv, false}, {ru, pu + 1, one.size, false}});
    return true;
}

// The same cut gives a y x and c b z. Two's head and one's tail run backwards but keep their
// forward sums, which holds because a leg counts the same both ways.
inline bool Descent::exchange_heads(int ru, int pu, int rv, int pv) {
    const Cell* s = cells(ru);
    const Cell* t = cells(rv);
    const Route& one = _routes[ru];
    const Route& two = _routes[rv];
    const double cost_1 = s[pu].cost_to + d(s[pu].point, t[pv].point) + t[pv].cost_to;
    const double cost_2 = (one.cost - s[pu + 1].cost_to) + d(s[pu + 1].point, t[pv + 1].point) +
                          (two.cost - t[pv + 1].cost_to);
    const long long load_1 = s[pu].load_to + t[pv].load_to;
    const long long load_2 = (one.load - s[pu].load_to) + (two.load - t[pv].load_to);
    const double change = change_of_two(cost_1, load_1, cost_2, load_2, one, two);
    if (!improves(change))
        return false;
    rewrite(ru, {{ru, 1, pu, false}, {rv, 1, pv, true}}, rv,
            {{ru, pu + 1, one.size, true}, {rv, pv + 1, two.size, false}});
    return true;
}

} // namespace Varlo

#endif
