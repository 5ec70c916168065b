#ifndef VARLO_REQ_SAVINGS_HH
#define VARLO_REQ_SAVINGS_HH

#include "req/Solution.hh"

namespace Varlo {

// The savings construction of Clarke and Wright (1964), sparsified as large
// instances need it (Accorsi and Vigo 2021): only the savings between a
// customer and its kNeighbours nearest are ranked, O(n k log(n k)) in place
// of O(n^2). Every customer starts on a route of its own; in decreasing
// order of d(0,i) + d(0,j) - lambda d(i,j) the routes that end at i and at j
// are joined when the load and the route-time limit allow it. lambda, the
// route-shape parameter (Yellow 1970), is one of kSavingsShapes values
// spread over [0.8, 1.2], drawn by one rand01(), so that the plans of one
// population differ; each value's plan is built once per instance and
// process and copied after (a population of 50 at 20,000 customers would
// otherwise take seconds before its first generation). Routes beyond the
// plan's slots go into its last route. Symmetric legs assumed (a reversed
// route costs what it costs forwards).
void savings_plan(Solution& sol);

// How many nearest customers each customer's savings look at.
constexpr int kSavingsNeighbours = 30;
constexpr int kSavingsShapes = 8;

} // namespace Varlo

#endif
