/*
 * Prices plans with the current penalty weights and adapts those weights to the search's results.
 * run() hands the weights to priced operators and rank() puts them into the fitness;
 * after_search() then records the offspring, which may move the weights for what follows, and
 * repairs some infeasible ones. _feasible_seen ties the steps together: until it is set, weights()
 * does not go below the fixed weights.
 */
#include "req/Penalty_Policy.hh"

#include <algorithm>

#include "Quorra/random.hh"
#include "pro/Direction.hh"
#include "req/Adaptive_Penalties.hh"
#include "req/Intra_Operator.hh"
#include "req/Priced_Operator.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

const Adaptive_Penalties* adaptive_operator(const std::vector<const Intra_Operator*>& operators) {
    for (const Intra_Operator* op : operators)
        if (const Adaptive_Penalties* adaptive = dynamic_cast<const Adaptive_Penalties*>(op))
            return adaptive;
    return nullptr;
}

} // namespace

Search_Policy* make_search_policy(const Problem& pbm, const Search_Settings& settings) {
    return new Penalty_Policy(pbm, settings);
}

// The initialisers build on each other: _adaptive is looked up in the copied _operators, and the
// target and the repair room read _adaptive, so these members must stay declared in that order.
Penalty_Policy::Penalty_Policy(const Problem& pbm, const Search_Settings& settings)
    : _pbm(pbm), _operators(settings.operators), _adaptive(adaptive_operator(_operators)),
      _penalties(_adaptive != nullptr ? _adaptive->penalty_target() : 0.0, settings.penalties),
      _repair_room(_adaptive != nullptr && _adaptive->chance() > 0.0 ? settings.offspring : 0),
      _best_feasible(-pbm.direction() * infinity()), _since_better(0), _feasible_seen(false) {
    _penalties.start(pbm);
}

void Penalty_Policy::begin_trial() {
    _penalties.start(_pbm);
    // The worst value for the direction, so that the first feasible parent counts as a rise.
    _best_feasible = -_pbm.direction() * infinity();
    _since_better = 0;
    _feasible_seen = false;
}

Penalty_Weights Penalty_Policy::weights() const {
    Penalty_Weights w = _penalties.weights();
    if (_feasible_seen || !_penalties.adaptive())
        return w;
    const Penalty_Weights fixed = fixed_weights(_pbm);
    // An adapted load weight of 4 against a fixed 10 is priced as 10; _penalties itself keeps 4.
    w.load = std::max(w.load, fixed.load);
    w.time = std::max(w.time, fixed.time);
    return w;
}

void Penalty_Policy::run(const Intra_Operator& op, Rarray<Solution*>& offspring) {
    if (const Priced_Operator* priced = dynamic_cast<const Priced_Operator*>(&op))
        priced->execute(offspring, weights());
    else
        op.execute(offspring);
}

int Penalty_Policy::after_search(const Rarray<Solution*>& offspring,
                                 std::vector<Solution*>& repaired) {
    int nb_repaired = 0;
    const bool repairs = !repaired.empty();
    if (!_penalties.adaptive() && !repairs)
        return 0;
    for (int i = 0; i < offspring.size(); i++) {
        const Solution& child = *offspring[i];
        _penalties.record(child.figures());
        _feasible_seen = _feasible_seen || child.feasible();
        // A random number is drawn only for an infeasible child when repairs are on. A failed
        // repair does not advance nb_repaired, so the next attempt overwrites the same entry and
        // the successes stay packed at the front.
        if (repairs && !child.feasible() && rand01() <= _adaptive->chance() &&
            repair(child, *repaired[nb_repaired]))
            nb_repaired++;
    }
    return nb_repaired;
}

bool Penalty_Policy::repair(const Solution& sol, Solution& copy) const {
    copy = sol;
    const Penalty_Weights strict = _penalties.stricter(kRepairFactor);
    for (const Intra_Operator* op : _operators) {
        const Priced_Operator* priced = dynamic_cast<const Priced_Operator*>(op);
        if (priced != nullptr && priced->searches())
            priced->search(copy, strict);
    }
    return copy.feasible();
}

void Penalty_Policy::parents_ranked(const Rarray<Solution*>& parents) {
    for (int i = 0; !_feasible_seen && _penalties.adaptive() && i < parents.size(); i++)
        _feasible_seen = parents[i]->feasible();
}

double Penalty_Policy::rank(const Solution& sol) const { return sol.fitness(weights()); }

bool Penalty_Policy::restart_when_stuck(Rarray<Solution*>& parents, unsigned int limit) {
    if (limit == 0)
        return false;
    const Direction d = parents[0]->pbm().direction();
    int best = -1;
    for (int i = 0; i < parents.size(); i++) {
        if (!parents[i]->feasible())
            continue;
        if (best < 0 || better(d, parents[i]->fitness(), parents[best]->fitness()))
            best = i;
    }
    if (best >= 0 && better(d, parents[best]->fitness(), _best_feasible)) {
        _best_feasible = parents[best]->fitness();
        _since_better = 0;
        return false;
    }
    // With a limit of 3, the third call in a row without a rise restarts the population.
    if (++_since_better < limit)
        return false;
    _since_better = 0;
    // Without a feasible parent best is still -1, so all of them are randomized.
    for (int i = 0; i < parents.size(); i++)
        if (i != best)
            parents[i]->randomize();
    return true;
}

} // namespace Varlo
