#ifndef VARLO_REQ_CROSSOVER_CX_HH
#define VARLO_REQ_CROSSOVER_CX_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 4: cycle crossover. Every entry keeps the position it has in
// one parent; whole position cycles come alternately from the two parents.
// Draws no random number.
class Crossover_CX : public Intra_Operator {
private:
    friend class Intra_Operator; // replace_by_children calls crossAux
    // Writes into `child` (dimension entries) the child whose first cycle
    // comes from sol1; reused scratch instead of a new solution per call.
    void crossAux(const Solution& sol1, const Solution& sol2, int* child) const;

public:
    Crossover_CX();
    ~Crossover_CX() override;

    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Replaces the parents, permutations of one dimension, by their children;
    // both children are built from the unchanged parents.
    void cross(Solution& sol1, Solution& sol2) const;
};

std::ostream& operator<<(std::ostream& os, const Crossover_CX& cross);

} // namespace Varlo

#endif
