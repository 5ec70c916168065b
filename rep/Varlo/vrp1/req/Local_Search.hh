#ifndef VARLO_REQ_LOCAL_SEARCH_HH
#define VARLO_REQ_LOCAL_SEARCH_HH

#include <iostream>

#include "req/Intra_Operator.hh"
#include "req/Priced_Operator.hh"

namespace Varlo {

// Intra operator 7: a descent over moves between and inside the routes of
// the tour, restricted to each customer's nearest neighbours.
class Local_Search : public Intra_Operator, public Priced_Operator {
public:
    // Neighbours per customer when the operator's line names none.
    static const int kDefaultNeighbours = 20;

    Local_Search();
    ~Local_Search() override;

    // One rand01() per solution; improves those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    void execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const override;
    bool searches() const override { return true; }
    void search(Solution& sol, const Penalty_Weights& weights) const override {
        improve(sol, weights);
    }
    // "<number> <probability> [neighbours [swap*]]": after the probability
    // comes either nothing, a comment starting with "//", or a positive
    // integer; anything else is a fatal configuration error. A number after
    // the neighbour count is 1 to add SWAP* to the moves or 0 for without
    // (any other number is a fatal configuration error).
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    int neighbours() const { return _neighbours; }
    bool swap_star() const { return _swap_star; }

    // First-improvement descent until no move of the neighbourhood raises
    // the fitness by more than 1e-6. For every customer u (in an order
    // shuffled with n - 1 rand_int draws) and each of u's nearest customers
    // v: relocate u, (u, next) or (next, u) after v or before v when v starts
    // its route; swap u or (u, next) with v or (v, next); 2-opt inside a
    // route, 2-opt* between two; and moving u, its pair or its route's tail
    // into an empty route. With SWAP*, each pass then tries it between every
    // two routes whose sectors around the depot overlap. Never lowers the
    // fitness; separators keep their numbers and order, each route its slot.
    void improve(Solution& sol) const;
    // The same priced with other weights of the excesses.
    void improve(Solution& sol, const Penalty_Weights& weights) const;

private:
    int _neighbours;
    bool _swap_star;
};

std::ostream& operator<<(std::ostream& os, const Local_Search& search);

// Condition text of the fatal error for a bad neighbour count.
extern const char* const kNeighboursPositive;
extern const char* const kSwapStarFlag;

} // namespace Varlo

#endif
