#ifndef VARLO_REQ_MUTATION_HH
#define VARLO_REQ_MUTATION_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 1: a hill climb over reversals of segments of the giant tour.
class Mutation : public Intra_Operator {
public:
    // Chance that one pair of positions is tried, whatever probability[0] is.
    static constexpr double prob = 0.5;

    Mutation();
    ~Mutation() override;

    // One rand01() per solution; mutates those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // Tries each pair i < j with chance prob (one rand01() draw per pair, in
    // order), reversing positions i..j, and keeps a reversal only when it
    // improves the fitness by more than 1e-6. A try costs constant time; only
    // a kept reversal costs time in the tour's length. Allocates nothing once
    // its scratch storage has grown to the tour's size.
    void mutate(Solution& sol) const;
};

std::ostream& operator<<(std::ostream& os, const Mutation& mutation);

} // namespace Varlo

#endif
