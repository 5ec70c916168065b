/*
 * Prices lifting one or two neighbouring customers out of a route and inserting them after a given
 * position from the few legs that change, and carries the move out through rewrite() as soon as it
 * gains enough. Positions refer to the routes before the move, so a caller must look them up again
 * after a true result.
 */
#ifndef VARLO_REQ_SEARCH_RELOCATE_HH
#define VARLO_REQ_SEARCH_RELOCATE_HH

// The descent's relocations of one customer or a pair. Only Descent.cc includes this,
// so that every try is inlined where the descent makes it.

#include <algorithm>

#include "req/search/Descent.hh"

namespace Varlo {

inline bool Descent::relocate(int ru, int pu, int len, bool reversed, int rv, int pv) {
    const Cell* s = cells(ru);
    const int a = s[pu - 1].point, first = s[pu].point, last = s[pu + len - 1].point;
    const int b = s[pu + len].point;
    const int head = reversed ? last : first, tail = reversed ? first : last;
    const Route& from = _routes[ru];
    // The change from closing the gap, without the leg inside a pair: legs of 4 and 6 replaced by
    // a direct 7 give -3.
    const double cut = d(a, b) - s[pu].leg - s[pu + len].leg;
    double change;
    if (ru == rv) {
        if (pv >= pu && pv < pu + len)
            return false; // inside the segment
        if (pv == pu - 1 && !reversed)
            return false; // where it is
        // Turned round in place, the segment's neighbours are a and b.
        const bool in_place = pv == pu - 1;
        const int before = s[pv].point, after = in_place ? b : s[pv + 1].point;
        // cut has already put the leg from a to b in, so turning in place takes that same leg out
        // again.
        const double old_leg = in_place ? d(a, b) : s[pv + 1].leg;
        const double put = d(before, head) + d(tail, after) - old_leg;
        change = change_of_one(from.cost + cut + put, from);
    } else {
        const Cell* t = cells(rv);
        const int before = t[pv].point, after = t[pv + 1].point;
        const Route& to = _routes[rv];
        // Within one route this leg merely moves along; between routes it changes sides.
        const double inner = len == 2 ? s[pu + 1].leg : 0.0;
        const long long load = s[pu + len - 1].load_to - s[pu - 1].load_to;
        const double put = d(before, head) + inner + d(tail, after) - t[pv + 1].leg;
        change = change_of_two(from.cost + cut - inner, from.load - load, to.cost + put,
                               to.load + load, from, to);
    }
    if (!improves(change))
        return false;
    const Piece segment{ru, pu, pu + len - 1, reversed};
    if (ru != rv) {
        rewrite(ru, {{ru, 1, pu - 1, false}, {ru, pu + len, from.size, false}}, rv,
                {{rv, 1, pv, false}, segment, {rv, pv + 1, _routes[rv].size, false}});
    } else if (pv < pu) {
        rewrite(ru, {{ru, 1, pv, false},
                     segment,
                     {ru, pv + 1, pu - 1, false},
                     {ru, pu + len, from.size, false}});
    } else {
        // With six customers, pu = 2, len = 1 and pv = 4 the new order is 1, 3, 4, 2, 5, 6.
        rewrite(ru, {{ru, 1, pu - 1, false},
                     {ru, pu + len, pv, false},
                     segment,
                     {ru, pv + 1, from.size, false}});
    }
    return true;
}

} // namespace Varlo

#endif
