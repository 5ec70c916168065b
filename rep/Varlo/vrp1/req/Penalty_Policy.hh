#ifndef VARLO_REQ_PENALTY_POLICY_HH
#define VARLO_REQ_PENALTY_POLICY_HH

#include <vector>

#include "pro/Search_Policy.hh"
#include "req/Penalty_Control.hh"

namespace Varlo {

class Adaptive_Penalties;

// The routing half's search policy. Plans are priced with the island's
// penalty weights (Penalty_Control): fixed, or adapted toward a share of
// feasible search results when the configuration holds intra operator 9
// ("9 <repair probability> [<target>]"), which also makes the policy repair
// infeasible offspring with that probability. A population whose best
// feasible plan has not risen for the restart limit starts again from random
// tours, that plan kept.
class Penalty_Policy : public Search_Policy {
public:
    Penalty_Policy(const Problem& pbm, const Search_Settings& settings);

    void run(const Intra_Operator& op, Rarray<Solution*>& offspring) override;
    int after_search(const Rarray<Solution*>& offspring, std::vector<Solution*>& repaired) override;
    int repair_room() const override { return _repair_room; }
    double rank(const Solution& sol) const override;
    bool ranks_apart() const override { return _penalties.adaptive(); }
    bool restart_when_stuck(Rarray<Solution*>& parents, unsigned int limit) override;

    const Penalty_Weights& weights() const { return _penalties.weights(); }
    const Penalty_Control& penalties() const { return _penalties; }

    // What a repair multiplies every weight by.
    static constexpr double kRepairFactor = 10.0;

private:
    // Vidal (2012): an infeasible offspring searched again with every weight
    // ten times higher joins the others as well when that makes it feasible.
    bool repair(const Solution& sol, Solution& copy) const;

    std::vector<const Intra_Operator*> _operators;
    const Adaptive_Penalties* _adaptive; // the configured operator 9, if any
    Penalty_Control _penalties;
    int _repair_room;
    // The best feasible fitness of the parents, and the generations since it last rose.
    double _best_feasible;
    unsigned int _since_better;
};

} // namespace Varlo

#endif
