#ifndef VARLO_REQ_ROUTE_SPLIT_HH
#define VARLO_REQ_ROUTE_SPLIT_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 6: keeps the order of the customers in the tour and places
// the separators where they give the cheapest plan.
class Route_Split : public Intra_Operator {
public:
    Route_Split();
    ~Route_Split() override;

    // One rand01() per solution; splits those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Never lowers the solution's fitness.
    void split(Solution& sol) const;
};

std::ostream& operator<<(std::ostream& os, const Route_Split& split);

} // namespace Varlo

#endif
