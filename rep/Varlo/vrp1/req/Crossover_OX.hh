#ifndef VARLO_REQ_CROSSOVER_OX_HH
#define VARLO_REQ_CROSSOVER_OX_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 3: order crossover. Each child keeps its own parent's segment
// in place and takes the rest from the other parent in that parent's cyclic
// order, starting after the segment.
class Crossover_OX : public Intra_Operator {
public:
    Crossover_OX();
    ~Crossover_OX() override;

    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Replaces the parents by their children. Draws limit2 = rand_int(1, D-1),
    // then limit1 = rand_int(0, limit2-1); the parents must be permutations
    // of the same dimension D.
    void cross(Solution& sol1, Solution& sol2) const;
    // The same with a given segment limit1..limit2-1, 0 <= limit1 < limit2 <= D-1.
    void cross(Solution& sol1, Solution& sol2, int limit1, int limit2) const;
};

std::ostream& operator<<(std::ostream& os, const Crossover_OX& cross);

} // namespace Varlo

#endif
