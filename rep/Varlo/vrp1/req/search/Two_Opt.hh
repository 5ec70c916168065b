#ifndef VARLO_REQ_SEARCH_TWO_OPT_HH
#define VARLO_REQ_SEARCH_TWO_OPT_HH

// The descent's 2-opt reversals inside a route. Only Descent.cc includes this,
// so that every try is inlined where the descent makes it.

#include <algorithm>

#include "req/search/Descent.hh"

namespace Varlo {

inline bool Descent::two_opt(int r, int pu, int pv) {
    const int p = std::min(pu, pv), q = std::max(pu, pv);
    if (q < p + 2)
        return false;
    const Cell* s = cells(r);
    const Route& route = _routes[r];
    const int at_p = s[p].point, at_q = s[q].point;
    const double joined = d(at_p, at_q);
    const double after = joined + d(s[p + 1].point, s[q + 1].point) - s[p + 1].leg - s[q + 1].leg;
    if (improves(change_of_one(route.cost + after, route))) {
        reverse(r, p + 1, q);
        return true;
    }
    const double before = d(s[p - 1].point, s[q - 1].point) + joined - s[p].leg - s[q].leg;
    if (improves(change_of_one(route.cost + before, route))) {
        reverse(r, p, q - 1);
        return true;
    }
    return false;
}

void Descent::reverse(int r, int from, int to) {
    const double before = _routes[r].priced;
    _moves++;
    Cell* s = cells(r);
    for (int i = from, j = to; i < j; i++, j--)
        std::swap(s[i].point, s[j].point);
    refresh(r);
    check_gain(before, _routes[r].priced);
}

} // namespace Varlo

#endif
