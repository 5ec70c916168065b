#ifndef VARLO_REQ_SEARCH_NEIGHBOUR_LISTS_HH
#define VARLO_REQ_SEARCH_NEIGHBOUR_LISTS_HH

#include <vector>

#include "req/Problem.hh"

namespace Varlo {

// Each customer's nearest customers, nearest first (ties by number). Built
// once per revision of a problem: a call for the same data reuses them, and
// a longer list is built only when a caller asks for more neighbours than
// it holds.
class Neighbour_Lists {
public:
    void ensure(const Problem& pbm, int width);
    // u's list, width() entries.
    const int* of(int u) const { return _near.data() + static_cast<std::size_t>(u - 1) * _width; }
    int width() const { return _width; }

private:
    const Problem* _owner = nullptr;
    unsigned long _revision = 0;
    int _width = 0;
    std::vector<int> _near; // row u - 1 holds u's list
};

} // namespace Varlo

#endif
