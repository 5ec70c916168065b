#ifndef VARLO_PRO_POPULATION_HH
#define VARLO_PRO_POPULATION_HH

#include <iostream>
#include <memory>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Biased_Fitness.hh"
#include "pro/Search_Policy.hh"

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
    // How the search is priced, repaired and restarted (the problem half's).
    std::unique_ptr<Search_Policy> _policy;
    // Copies of infeasible offspring the policy repaired (the first
    // _nb_repaired count), and the offspring followed by them, as the
    // selections see them.
    std::vector<Solution*> _repaired;
    Rarray<Solution*> _candidates;
    int _nb_repaired;
    // The parents and a migrant, for admit().
    Biased_Fitness _entry;
    // Figures of the parents by the fitness itself, whatever the ranking.
    double _best_fitness;
    double _worst_fitness;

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

    // A migrant entering through the survivor policy, ranked as the table
    // ranks (the island's weights): it takes the place of the parent that the
    // policy removes from the parents and it, unless it is a clone of a
    // parent or the one removed. True when it entered; the table is then out
    // of date.
    bool admit(const Solution& migrant);

    // Every parent becomes a copy of the plan (islands that share one plan);
    // the table is the parents' again.
    void adopt(const Solution& plan);

    // A trial starts with these parents: the policy forgets the trial before.
    void begin_trial();
    void evaluate_parents();
    void evaluate_offsprings();
    void select_parents();
    void select_offsprings();

    const SetUpParams& setup() const;
    const Search_Policy& policy() const { return *_policy; }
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
