#ifndef VARLO_PRO_SEARCH_POLICY_HH
#define VARLO_PRO_SEARCH_POLICY_HH

#include <vector>

#include "Quorra/Quorra.hh"
#include "pro/Tuning.hh"

namespace Varlo {

class Intra_Operator;
class Problem;
class Solution;

// How a population's search is steered, the part of a generation that only
// the problem half can judge: how a plan is priced while the population
// ranks it (the island's penalty weights) and how those weights adapt, which
// offspring are repaired, and when a population that no longer improves
// starts again. The population (pro/Population.cc) calls it at fixed points
// of every generation; the routing half's policy is req/Penalty_Policy.
class Search_Policy {
public:
    virtual ~Search_Policy() {}

    // One configured intra operator over the offspring, priced as the policy prices.
    virtual void run(const Intra_Operator& op, Rarray<Solution*>& offspring) = 0;
    // After the intra operators: the offspring's results count toward the
    // weights, and copies of offspring that the policy repaired go into
    // `repaired` from its start; returns how many (at most repaired.size(),
    // which is repair_room()).
    virtual int after_search(const Rarray<Solution*>& offspring,
                             std::vector<Solution*>& repaired) = 0;
    // How many repaired copies one generation may add; the population owns them.
    virtual int repair_room() const = 0;
    // The figure by which the population's table ranks a solution.
    virtual double rank(const Solution& sol) const = 0;
    // Whether rank() can differ from the fitness itself: then the table is
    // rebuilt on the fitness before migrants are chosen and replaced, so that
    // islands whose weights differ judge them alike.
    virtual bool ranks_apart() const = 0;
    // After the next parents are chosen: whether the population is stuck
    // (no better feasible plan for `limit` generations; 0 never), in which
    // case the policy has started the parents again and their table is stale.
    virtual bool restart_when_stuck(Rarray<Solution*>& parents, unsigned int limit) = 0;
};

// What the policy of a population learns from the configuration.
struct Search_Settings {
    std::vector<const Intra_Operator*> operators; // the configured intra operators, in order
    int offspring = 0;                            // offspring per generation
    Penalty_Tuning penalties;
};

// The policy of one population, owned by the caller; made by the routing half.
Search_Policy* make_search_policy(const Problem& pbm, const Search_Settings& settings);

} // namespace Varlo

#endif
