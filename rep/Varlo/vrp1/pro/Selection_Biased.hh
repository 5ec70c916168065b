#ifndef VARLO_PRO_SELECTION_BIASED_HH
#define VARLO_PRO_SELECTION_BIASED_HH

#include <vector>

#include "pro/Biased_Fitness.hh"
#include "pro/Selection_Fitness.hh"

namespace Varlo {

// The selections that weigh a table's solutions by their diversity as well
// as their fitness: numbers 7 and 8.

// Number 7: a tournament of the given size (drawn uniformly, one rand_int
// each) on the biased fitness of the table's solutions: their fitness with
// their diversity inside the feasible or the infeasible group. Without the
// solutions, on fitness alone.
class Selection_Biased_Tournament : public Selection {
private:
    Biased_Fitness _biased;
    std::vector<double> _value; // by table position

public:
    explicit Selection_Biased_Tournament(Direction dir);
    ~Selection_Biased_Tournament() override;
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    void prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>& to_select_1,
                 const Rarray<Solution*>& to_select_2, bool remplace) override;
    void tune(const Diversity_Tuning& tuning) override { _biased.tuning(tuning); }
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int tournament_size,
                         bool remplace) const override;
};

// Number 8: survivors. prepare reorders the table so that the members that
// Biased_Fitness::survivors keeps when `keep` (the parameter of the last
// prepare's caller: the parents' number, see keep()) remain come first, best
// fitness first; select_one walks it from the start, draws nothing. Without
// the solutions, the best distinct walk.
class Selection_Survivors : public Selection_Best_Distinct {
private:
    Biased_Fitness _biased;
    std::vector<int> _order;
    std::vector<individual> _copy;
    unsigned int _keep;

public:
    explicit Selection_Survivors(Direction dir);
    ~Selection_Survivors() override;
    // How many the next prepare keeps.
    void keep(unsigned int count) { _keep = count; }
    void prepare(Rarray<individual>& fitness_values, bool remplace) override;
    void prepare(Rarray<individual>& fitness_values, const Rarray<Solution*>& to_select_1,
                 const Rarray<Solution*>& to_select_2, bool remplace) override;
    void tune(const Diversity_Tuning& tuning) override { _biased.tuning(tuning); }
    // The next of the walk; the parameter (the restart) plays no part.
    Solution& select_one(const Rarray<Solution*>& to_select_1, const Rarray<Solution*>& to_select_2,
                         const Rarray<individual>& fitness_values, unsigned int restart,
                         bool remplace) const override;
};

} // namespace Varlo

#endif
