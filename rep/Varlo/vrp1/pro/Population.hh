#ifndef VARLO_PRO_POPULATION_HH
#define VARLO_PRO_POPULATION_HH

#include <iostream>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Biased_Fitness.hh"
#include "req/Penalty_Control.hh"
#include "req/Route_Cost.hh"

class NetStream;

namespace Varlo {

class Migrant_Channel;
class Problem;
class Solution;
class SetUpParams;

// P parents, A offspring and P spare solutions, all owned here, plus the
// fitness table that the selections work on. Whenever initialize(),
// evolution() or interchange() returns, the table is the parents' table.
class Population {
private:
    Rarray<Solution*> _parents;
    Rarray<Solution*> _offsprings;
    Rarray<Solution*> _new_parents;
    Rarray<individual> _fitness_values;
    const SetUpParams& _setup;
    unsigned int _upper_cost;
    unsigned int _lower_cost;
    double _average_cost;
    // What the island's split and local search charge per unit of excess.
    Penalty_Control _penalties;
    // Copies of infeasible offspring searched again (the first _nb_repaired
    // count), and the offspring followed by them, as the selections see them.
    std::vector<Solution*> _repaired;
    Rarray<Solution*> _candidates;
    int _nb_repaired;
    // The best feasible fitness of the parents, and the generations since it last rose.
    double _best_feasible;
    unsigned int _since_better;
    // A feasible parent or offspring has been seen in this trial.
    bool _feasible_seen;
    // The parents and a migrant, for admit().
    Biased_Fitness _entry;
    // Figures of the parents by the fitness itself, whatever the weights.
    double _best_fitness;
    double _worst_fitness;

    // Counts the offspring for the weights and repairs those drawn.
    void after_search();
    void repair(Solution& sol);
    // A population whose best feasible plan has not risen for the configured
    // generations starts again from random tours, that plan kept.
    void restart_when_stuck();
    // The parents' table by the fitness itself.
    void evaluate_parents_unweighted();

    // Fatal configuration error when there are no parents or no offspring.
    void require_sizes() const;
    template <class Channel> void interchange_through(uint32 current_generation, Channel& channel);

public:
    Population(const Problem& pbm, const SetUpParams& setup);
    Population(const Population&) = delete;
    // Whether the solutions of one population of these sizes are within this
    // process's reach; the constructor ends the process with message 7 otherwise.
    static bool fits_in_memory(const Problem& pbm, const SetUpParams& setup);
    ~Population();

    // Copies the parents' content only.
    Population& operator=(const Population& pop);
    friend std::ostream& operator<<(std::ostream& os, const Population& population);
    friend std::istream& operator>>(std::istream& is, Population& population);

    void initialize();
    // One generation: mating pool, intra operators, evaluation, next parents.
    void evolution();
    // The configured inter operators, then the parents are evaluated again;
    // through the solver's migrant channel, or with a stream alone.
    void interchange(const uint32 current_generation, NetStream& channel);
    void interchange(const uint32 current_generation, Migrant_Channel& channel);

    // A migrant entering through the survivor policy, priced at the island's
    // weights: it takes the place of the parent that the policy removes from
    // the parents and it, unless it is a clone of a parent or the one
    // removed. True when it entered; the table is then out of date.
    bool admit(const Solution& migrant);

    void evaluate_parents();
    void evaluate_offsprings();
    void select_parents();
    void select_offsprings();

    const SetUpParams& setup() const;
    // The weights the island searches and ranks at: its adaptive ones once
    // it has held a feasible plan in the trial; before that, no lower than
    // the fixed ones, so that a short trial of a tight instance (every route
    // full, say) is not lost to weights that start too low to split it.
    Penalty_Weights weights() const;
    const Penalty_Control& penalties() const { return _penalties; }
    // Offspring and repaired copies together, the first A + repaired() entries meaningful.
    const Rarray<Solution*>& candidates() const { return _candidates; }
    int repaired() const { return _nb_repaired; }
    const Rarray<Solution*>& parents() const;
    const Rarray<Solution*>& offsprings() const;
    Rarray<individual>& fitness_values();

    unsigned int upper_cost() const;
    unsigned int lower_cost() const;
    Solution& solution(const unsigned int index) const;
    double fitness(const unsigned int index) const;

    double best_cost() const;
    double worst_cost() const;
    Solution& best_solution() const;
    Solution& worst_solution() const;
    double average_cost() const;
    double standard_deviation() const;
};

} // namespace Varlo

#endif
