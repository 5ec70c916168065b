#ifndef VARLO_REQ_RUIN_RECREATE_HH
#define VARLO_REQ_RUIN_RECREATE_HH

#include <iostream>

#include "req/Intra_Operator.hh"
#include "req/Priced_Operator.hh"

namespace Varlo {

// Intra operator 10: ruin and recreate on a small region, after
// Christiaens and Vanden Berghe, "Slack induction by string removals for
// vehicle routing problems", Transportation Science 54 (2020) (SISR). Each
// round removes a few strings of consecutive customers from routes near a
// random seed customer (about `removed` customers in all, strings of at most
// kLongestString), puts them back one by one, in a random one of four
// orders, at the cheapest place beside one of their nearest customers or on
// a route of their own (skipping each place with probability kBlink), and
// keeps the result when its penalised cost is not higher. A round costs what
// the region holds, not what the plan holds, so at 20,000 customers rounds
// run by the thousand a second. Routes keep their slots.
class Ruin_Recreate : public Intra_Operator, public Priced_Operator {
public:
    static constexpr int kDefaultRounds = 1000;
    static constexpr int kDefaultRemoved = 10;
    static constexpr int kLongestString = 10;
    static constexpr int kNeighbours = 30;
    static constexpr double kBlink = 0.01;

    Ruin_Recreate();
    ~Ruin_Recreate() override;

    // One rand01() per solution; searches those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    void execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const override;
    // "<number> <probability> [rounds [removed]]": nothing, a comment, or one
    // or two positive integers after the probability; anything else is a
    // fatal configuration error.
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    int rounds() const { return _rounds; }
    int removed() const { return _removed; }

    // Rounds of ruin and recreate priced with `weights`; never raises the
    // plan's penalised cost under them and keeps it a permutation.
    void search(Solution& sol, const Penalty_Weights& weights) const override;

private:
    int _rounds;
    int _removed;
};

std::ostream& operator<<(std::ostream& os, const Ruin_Recreate& op);

extern const char* const kRuinRecreateFigures;

} // namespace Varlo

#endif
