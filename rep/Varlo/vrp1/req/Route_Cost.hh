#ifndef VARLO_REQ_ROUTE_COST_HH
#define VARLO_REQ_ROUTE_COST_HH

#include <algorithm>

#include "req/Problem.hh"

namespace Varlo {

// The fitness of a plan that costs nothing; every fitness is this less the
// plan's penalised cost.
constexpr double kFitnessBase = 10000000.0;
// What one unit of route-time or load excess adds to a plan's cost.
constexpr double kExcessWeight = 1000.0;

// What one unit of each excess adds to a penalised cost. The fixed weights
// price the fitness; a search may price its moves with others.
struct Penalty_Weights {
    double load = kExcessWeight;
    double time = kExcessWeight;

    bool operator==(const Penalty_Weights& o) const { return load == o.load && time == o.time; }
    bool operator!=(const Penalty_Weights& o) const { return !(*this == o); }
};

// The weights that price the fitness: kExcessWeight, unless serving one
// customer on a route of its own can cost more than that (twice the longest
// leg from the depot, on metre coordinates thousands of times more); a unit
// of excess load then costs that much, so that no overloaded plan outprices
// every feasible one. A unit of excess time stays at kExcessWeight.
inline Penalty_Weights fixed_weights(const Problem& pbm) {
    Penalty_Weights w;
    w.load = std::max(kExcessWeight, 2.0 * pbm.depot_reach());
    return w;
}

// The rules that price one closed route, shared by every evaluation of a
// plan: Solution::fitness(), the mutation's climb, the route split and the
// local search. A route's travel is the sum of its legs, each of which carries
// one service time (the matrix's convention); its time is that travel less
// the depot's share, one service time.
class Route_Cost {
public:
    // No limits until a problem's are taken.
    Route_Cost() : _service(0.0), _max_time(0.0), _capacity(0), _weights() {}
    explicit Route_Cost(const Problem& pbm) : Route_Cost(pbm, fixed_weights(pbm)) {}
    Route_Cost(const Problem& pbm, const Penalty_Weights& weights)
        : _service(pbm.service_time()), _max_time(pbm.maxRouteTime()), _capacity(pbm.capacity()),
          _weights(weights) {}

    double service() const { return _service; }
    double max_time() const { return _max_time; }
    long long capacity() const { return _capacity; }
    const Penalty_Weights& weights() const { return _weights; }

    double time_excess(double travel) const {
        return std::max(0.0, travel - _service - _max_time);
    }
    long long load_excess(long long load) const { return std::max(0LL, load - _capacity); }
    double penalty(double travel, long long load) const {
        return _weights.time * time_excess(travel) +
               _weights.load * static_cast<double>(load_excess(load));
    }
    // What the route adds to the plan's penalised cost.
    double price(double travel, long long load) const { return travel + penalty(travel, load); }

private:
    double _service;
    double _max_time;
    long long _capacity;
    Penalty_Weights _weights;
};

} // namespace Varlo

#endif
