#include "req/Neighbour_Lists.hh"

#include <algorithm>

namespace Varlo {

void NeighbourLists::ensure(const Problem& pbm, int width) {
    const int n = pbm.nCustomers();
    const double* depot = pbm.distance_row(0);
    const bool same = _owner == &pbm && _depot_row.size() == static_cast<std::size_t>(n) + 1 &&
                      std::equal(depot, depot + n + 1, _depot_row.begin());
    if (same && _width >= width)
        return;
    _owner = &pbm;
    _depot_row.assign(depot, depot + n + 1);
    _width = width;
    _near.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(width));
    std::vector<int> others;
    others.reserve(static_cast<std::size_t>(n));
    for (int u = 1; u <= n; u++) {
        const double* row = pbm.distance_row(u);
        others.clear();
        for (int v = 1; v <= n; v++)
            if (v != u)
                others.push_back(v);
        std::partial_sort(
            others.begin(), others.begin() + width, others.end(),
            [row](int a, int b) { return row[a] < row[b] || (row[a] == row[b] && a < b); });
        std::copy(others.begin(), others.begin() + width, _near.begin() + (u - 1) * width);
    }
}

} // namespace Varlo
