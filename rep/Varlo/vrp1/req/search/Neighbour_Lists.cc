/*
 * Copies the nearest width customers from each customer's sorted candidates into one flat array,
 * which of() then indexes by customer.
 */
#include "req/search/Neighbour_Lists.hh"

#include <algorithm>

namespace Varlo {

void Neighbour_Lists::ensure(const Problem& pbm, int width) {
    if (_owner == &pbm && _revision == pbm.revision() && _width >= width)
        return;
    const int n = pbm.nCustomers();
    _owner = &pbm;
    _revision = pbm.revision();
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
        // Only the front is sorted; width must be at most n - 1, the number of others, or the
        // range ends past the vector.
        std::partial_sort(
            others.begin(), others.begin() + width, others.end(),
            [row](int a, int b) { return row[a] < row[b] || (row[a] == row[b] && a < b); });
        // With width 10, customer 3 fills entries 20 to 29.
        std::copy(others.begin(), others.begin() + width,
                  _near.begin() + static_cast<std::ptrdiff_t>(u - 1) * width);
    }
}

} // namespace Varlo
