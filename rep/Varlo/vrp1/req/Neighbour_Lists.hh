#ifndef VARLO_REQ_NEIGHBOUR_LISTS_HH
#define VARLO_REQ_NEIGHBOUR_LISTS_HH

#include <vector>

#include "req/Problem.hh"

namespace Varlo {

// Each customer's nearest customers, nearest first (ties by number). Built
// once per instance: a call for the same problem reuses them, and a longer
// list is built only when a caller asks for more neighbours than it holds.
// The depot's row of the matrix is kept to tell a different instance that
// happens to live at the same address. With coordinates a grid finds each
// customer's candidates in O(width) cells, so that building costs about
// O(n width log width) instead of O(n^2); the lists are the same either way,
// as both rank by the matrix.
class NeighbourLists {
public:
    void ensure(const Problem& pbm, int width);
    const int* of(int u) const { return _near.data() + static_cast<std::size_t>(u - 1) * _width; }
    int width() const { return _width; }

private:
    void rank_all(const Problem& pbm, int width);
    void rank_in_grid(const Problem& pbm, int width);

    const Problem* _owner = nullptr;
    std::vector<double> _depot_row;
    int _width = 0;
    std::vector<int> _near; // row u - 1 holds u's list
};

} // namespace Varlo

#endif
