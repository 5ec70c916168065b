#ifndef VARLO_PRO_POPULATION_HH
#define VARLO_PRO_POPULATION_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "req/Route_Cost.hh"

class NetStream;

namespace Varlo {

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
    Penalty_Weights _weights;

    // Fatal configuration error when there are no parents or no offspring.
    void require_sizes() const;

public:
    Population(const Problem& pbm, const SetUpParams& setup);
    Population(const Population&) = delete;
    ~Population();

    // Copies the parents' content only.
    Population& operator=(const Population& pop);
    friend std::ostream& operator<<(std::ostream& os, const Population& population);
    friend std::istream& operator>>(std::istream& is, Population& population);

    void initialize();
    // One generation: mating pool, intra operators, evaluation, next parents.
    void evolution();
    // The configured inter operators, then the parents are evaluated again.
    void interchange(const uint32 current_generation, NetStream& channel);

    void evaluate_parents();
    void evaluate_offsprings();
    void select_parents();
    void select_offsprings();

    const SetUpParams& setup() const;
    const Penalty_Weights& weights() const { return _weights; }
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
