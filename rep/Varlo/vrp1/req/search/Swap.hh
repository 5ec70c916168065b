/*
 * Prices exchanging a segment of one or two customers with another, in the same route or in two,
 * from the legs at the segments' ends, and rewrites the routes when the gain is large enough. The
 * leg inside a pair enters the sum only when the pair changes route.
 */
#ifndef VARLO_REQ_SEARCH_SWAP_HH
#define VARLO_REQ_SEARCH_SWAP_HH

// The descent's swaps of one customer or a pair with one or a pair. Only Descent.cc includes this,
// so that every try is inlined where the descent makes it.

#include <algorithm>

#include "req/search/Descent.hh"

namespace Varlo {

inline bool Descent::swap(int ru, int pu, int lu, int rv, int pv, int lv) {
    const Cell* s = cells(ru);
    const Cell* t = cells(rv);
    const int a = s[pu - 1].point, u1 = s[pu].point, u2 = s[pu + lu - 1].point;
    const int b = s[pu + lu].point;
    const int c = t[pv - 1].point, v1 = t[pv].point, v2 = t[pv + lv - 1].point;
    const int e = t[pv + lv].point;
    const Route& one = _routes[ru];
    const Route& two = _routes[rv];
    const double out_u = d(a, v1) + d(v2, b) - s[pu].leg - s[pu + lu].leg;
    const double out_v = d(c, u1) + d(u2, e) - t[pv].leg - t[pv + lv].leg;
    double change;
    if (ru == rv) {
        // At least one customer must lie between the segments, since touching ones share a leg
        // that out_u and out_v would both subtract. With pu = 2 and lu = 1, pv = 3 is refused and
        // pv = 4 accepted.
        if (!(pv + lv < pu || pu + lu < pv))
            return false;
        change = change_of_one(one.cost + out_u + out_v, one);
    } else {
        const double inner_u = lu == 2 ? s[pu + 1].leg : 0.0;
        const double inner_v = lv == 2 ? t[pv + 1].leg : 0.0;
        // Loads are differences of running totals: 10 before the segment and 25 at its end make
        // 15.
        const long long load_u = s[pu + lu - 1].load_to - s[pu - 1].load_to;
        const long long load_v = t[pv + lv - 1].load_to - t[pv - 1].load_to;
        change = change_of_two(one.cost + out_u + inner_v - inner_u, one.load + load_v - load_u,
                               two.cost + out_v + inner_u - inner_v, two.load + load_u - load_v,
                               one, two);
    }
    if (!improves(change))
        return false;
    const Piece seg_u{ru, pu, pu + lu - 1, false}, seg_v{rv, pv, pv + lv - 1, false};
    if (ru != rv) {
        rewrite(ru, {{ru, 1, pu - 1, false}, seg_v, {ru, pu + lu, one.size, false}}, rv,
                {{rv, 1, pv - 1, false}, seg_u, {rv, pv + lv, two.size, false}});
    } else if (pu < pv) {
        // With pu = 2, lu = 2, pv = 5, lv = 1 and seven customers the order becomes 1, 5, 4, 2, 3,
        // 6, 7.
        rewrite(ru, {{ru, 1, pu - 1, false},
                     seg_v,
                     {ru, pu + lu, pv - 1, false},
                     seg_u,
                     {ru, pv + lv, one.size, false}});
    } else {
        rewrite(ru, {{ru, 1, pv - 1, false},
                     seg_u,
                     {ru, pv + lv, pu - 1, false},
                     seg_v,
                     {ru, pu + lu, one.size, false}});
    }
    return true;
}

} // namespace Varlo

#endif
