#ifndef VARLO_REQ_LOCAL_SEARCH_HH
#define VARLO_REQ_LOCAL_SEARCH_HH

#include <iostream>

#include "req/Intra_Operator.hh"

namespace Varlo {

// Intra operator 7: a descent over moves between and inside the routes of
// the tour, restricted to each customer's nearest neighbours.
class Local_Search : public Intra_Operator {
public:
    // Neighbours per customer when the operator's line names none.
    static const int kDefaultNeighbours = 20;

    Local_Search();
    ~Local_Search() override;

    // One rand01() per solution; improves those drawn at or below the probability.
    void execute(Rarray<Solution*>& sols) const override;
    // "<number> <probability> [neighbours]".
    void setup(char* line) override;
    void RefreshState(const StateCenter& _sc) const override;
    void UpdateFromState(const StateCenter& _sc) override;

    int neighbours() const { return _neighbours; }
    // Ends at a local optimum of the moves; never lowers the fitness.
    void improve(Solution& sol) const;

private:
    int _neighbours;
};

std::ostream& operator<<(std::ostream& os, const Local_Search& search);

} // namespace Varlo

#endif
