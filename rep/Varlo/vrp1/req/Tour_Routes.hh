#ifndef VARLO_REQ_TOUR_ROUTES_HH
#define VARLO_REQ_TOUR_ROUTES_HH

#include "req/Problem.hh"

namespace Varlo {

// How much a change of fitness must exceed to count as one: far below any
// real travel time, above the rounding noise of a fitness near 1e7. The
// climbs of the mutation and of the local search take only such changes.
constexpr double kImprovement = 1e-6;

// Whether tour entry v is a customer of a problem of n customers; every
// other entry is a route separator.
inline bool is_customer(int v, int n) {
    return static_cast<unsigned int>(v) - 1u < static_cast<unsigned int>(n);
}

// The giant tour read route by route, in tour order: customer(v) for each
// customer, close(i) where the separator at position i ends the route
// before it, and close(length) after the last entry, for the final route,
// which returns to the depot as well. A close that returns false ends the
// walk; returns whether the walk went to the end.
template <class Customer, class Close>
bool walk_routes(const Problem& pbm, const int* tour, unsigned int length, Customer customer,
                 Close close) {
    const int n = pbm.nCustomers();
    for (unsigned int i = 0; i < length; i++) {
        const int v = tour[i];
        if (is_customer(v, n))
            customer(v);
        else if (!close(i))
            return false;
    }
    return close(length);
}

} // namespace Varlo

#endif
