#ifndef VARLO_REQ_ROUTE_SPLIT_HH
#define VARLO_REQ_ROUTE_SPLIT_HH

#include <iostream>

#include "req/Intra_Operator.hh"
#include "req/Priced_Operator.hh"

namespace Varlo {

// Intra operator 6: keeps the order of the customers in the tour and places
// the separators where they give the cheapest plan.
class Route_Split : public Intra_Operator, public Priced_Operator {
public:
    Route_Split();
    ~Route_Split() override;

    // One rand01() per solution; splits those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    void execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const override;
    void setup(char* line) override;
    // Islands that share one plan: a split re-cuts the whole plan, so while
    // the search keeps to a part it splits nothing (and draws nothing).
    void focus(const Solution&, const std::vector<int>&) override { _focused = true; }
    void unfocus() override { _focused = false; }
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Keeps the customers in their order and re-places the separators at the
    // cheapest cuts into at most route_slots() routes, priced as the fitness
    // prices them; the separators keep their order of appearance and the
    // unused ones go to the end. Never lowers the fitness: a plan that
    // rounding makes worse is not written. Draws nothing; O(n log n), or
    // O(K n log n) when the best plan needs more than K routes (O(K n^2) for
    // an instance with a negative demand or service time, or for a tour
    // with two customers in a row whose legs break the triangle inequality
    // through the depot while a route-time limit can bind, as rounded
    // distances may). Allocates nothing once its scratch storage has grown.
    void split(Solution& sol) const;
    // The same priced with other weights of the excesses.
    void split(Solution& sol, const Penalty_Weights& weights) const;

private:
    bool _focused = false;
};

std::ostream& operator<<(std::ostream& os, const Route_Split& split);

} // namespace Varlo

#endif
