#ifndef VARLO_REQ_PRICED_OPERATOR_HH
#define VARLO_REQ_PRICED_OPERATOR_HH

#include "Quorra/Quorra.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

class Solution;

// The intra operators that price plans (the route split, the local search):
// the island's policy (req/Penalty_Policy) runs them with its weights of the
// excesses instead of the fixed ones.
class Priced_Operator {
public:
    virtual void execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const = 0;
    // Whether search() improves a plan: the local search, which a repair
    // runs once more on an infeasible plan with stricter weights.
    virtual bool searches() const { return false; }
    virtual void search(Solution&, const Penalty_Weights&) const {}

protected:
    ~Priced_Operator() = default;
};

} // namespace Varlo

#endif
