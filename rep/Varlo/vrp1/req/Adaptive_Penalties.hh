#ifndef VARLO_REQ_ADAPTIVE_PENALTIES_HH
#define VARLO_REQ_ADAPTIVE_PENALTIES_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 9: "9 <repair probability> [<target>]". Its presence gives
// the island penalty weights that aim at `target` (default kDefaultTarget,
// in (0, 1)) feasible search results (Penalty_Control), and an infeasible
// offspring is, with the probability, searched once more with weights ten
// times higher. The island's search policy (req/Penalty_Policy) does both
// after the other operators; execute changes nothing and draws nothing.
class Adaptive_Penalties : public Intra_Operator {
public:
    static constexpr double kDefaultTarget = 0.3;

    Adaptive_Penalties();
    ~Adaptive_Penalties() override;

    void execute(Rarray<Solution*>& sols) const override;
    // A probability in [0, 1], then nothing, a comment or the target;
    // anything else is a fatal configuration error.
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    // The share of feasible search results the island's weights aim at.
    double penalty_target() const { return _target; }

private:
    double _target;
};

// Condition text of the fatal error for a bad target or probability.
extern const char* const kPenaltyTargetShare;

} // namespace Varlo

#endif
