#include "req/Neighbour_Lists.hh"

#include <algorithm>
#include <cmath>

namespace Varlo {

namespace {

struct Nearer {
    const Problem& pbm;
    int u;
    bool operator()(int a, int b) const {
        const double da = pbm.distance(u, a), db = pbm.distance(u, b);
        return da < db || (da == db && a < b);
    }
};

// Customers 1..n bucketed into square cells over their bounding box, about
// two to a cell, each cell's in increasing number.
struct Grid {
    int side = 1;
    double x0 = 0.0, y0 = 0.0, cell = 1.0;
    std::vector<int> start; // cell c holds points[start[c] .. start[c + 1])
    std::vector<int> points;

    int column(double x) const { return index(x - x0); }
    int row(double y) const { return index(y - y0); }
    int index(double offset) const {
        const double k = std::floor(offset / cell);
        return k < 0 ? 0 : k >= side ? side - 1 : static_cast<int>(k);
    }

    explicit Grid(const Problem& pbm) {
        const int n = pbm.nCustomers();
        double x1 = pbm.x(1), y1 = pbm.y(1);
        x0 = x1;
        y0 = y1;
        for (int v = 2; v <= n; v++) {
            x0 = std::min(x0, pbm.x(v));
            x1 = std::max(x1, pbm.x(v));
            y0 = std::min(y0, pbm.y(v));
            y1 = std::max(y1, pbm.y(v));
        }
        side = std::max(1, static_cast<int>(std::ceil(std::sqrt(n / 2.0))));
        const double extent = std::max(x1 - x0, y1 - y0);
        cell = extent > 0 ? extent / side : 1.0;
        const int cells = side * side;
        start.assign(static_cast<std::size_t>(cells) + 1, 0);
        std::vector<int> at(static_cast<std::size_t>(n) + 1);
        for (int v = 1; v <= n; v++) {
            at[v] = row(pbm.y(v)) * side + column(pbm.x(v));
            start[at[v] + 1]++;
        }
        for (int c = 0; c < cells; c++)
            start[c + 1] += start[c];
        points.resize(static_cast<std::size_t>(n));
        std::vector<int> next(start.begin(), start.end() - 1);
        for (int v = 1; v <= n; v++)
            points[next[at[v]]++] = v;
    }

    // The points of the cells at Chebyshev distance r from cell (cx, cy).
    template <class Take> void ring(int cx, int cy, int r, Take take) const {
        for (int gy = cy - r; gy <= cy + r; gy++) {
            if (gy < 0 || gy >= side)
                continue;
            const bool edge = gy == cy - r || gy == cy + r;
            for (int gx = cx - r; gx <= cx + r; gx += edge || r == 0 ? 1 : 2 * r) {
                if (gx < 0 || gx >= side)
                    continue;
                const int c = gy * side + gx;
                for (int k = start[c]; k < start[c + 1]; k++)
                    take(points[k]);
            }
        }
    }
};

} // namespace

void NeighbourLists::ensure(const Problem& pbm, int width) {
    const int n = pbm.nCustomers();
    std::vector<double> depot(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; i++)
        depot[static_cast<std::size_t>(i)] = pbm.distance(0, i);
    const bool same = _owner == &pbm && _depot_row == depot;
    if (same && _width >= width)
        return;
    _owner = &pbm;
    _depot_row.swap(depot);
    _width = width;
    _near.resize(static_cast<std::size_t>(n) * static_cast<std::size_t>(width));
    if (width < 1)
        return;
    if (pbm.has_coordinates())
        rank_in_grid(pbm, width);
    else
        rank_all(pbm, width);
}

void NeighbourLists::rank_all(const Problem& pbm, int width) {
    const int n = pbm.nCustomers();
    std::vector<int> others;
    others.reserve(static_cast<std::size_t>(n));
    for (int u = 1; u <= n; u++) {
        others.clear();
        for (int v = 1; v <= n; v++)
            if (v != u)
                others.push_back(v);
        std::partial_sort(others.begin(), others.begin() + width, others.end(),
                          Nearer{pbm, u});
        std::copy(others.begin(), others.begin() + width, _near.begin() + (u - 1) * width);
    }
}

// Rings of cells are added around u's cell until the width-th nearest so far
// is nearer than anything outside them can be. A point outside ring r lies at
// least r cells away, and its matrix entry is at least that distance, less
// half a unit of rounding, plus the service time; a margin covers the
// rounding of the square root, so no point outside could rank before or tie.
void NeighbourLists::rank_in_grid(const Problem& pbm, int width) {
    const int n = pbm.nCustomers();
    const Grid grid(pbm);
    const double service = pbm.service_time();
    // (leg, customer): each leg computed once, however often it is compared
    // (legs on demand cost a square root); pairs order as Nearer does.
    std::vector<std::pair<double, int>> found, ranked;
    for (int u = 1; u <= n; u++) {
        const int cx = grid.column(pbm.x(u)), cy = grid.row(pbm.y(u));
        found.clear();
        for (int r = 0;; r++) {
            grid.ring(cx, cy, r, [&](int v) {
                if (v != u)
                    found.emplace_back(pbm.distance(u, v), v);
            });
            if (r >= grid.side)
                break;
            if (static_cast<int>(found.size()) < width)
                continue;
            ranked.assign(found.begin(), found.end());
            std::nth_element(ranked.begin(), ranked.begin() + (width - 1), ranked.end());
            const double reach = r * grid.cell;
            const double outside = reach - 0.5 - 1e-9 * (reach + 1.0);
            if (ranked[width - 1].first - service < outside)
                break;
        }
        std::partial_sort(found.begin(), found.begin() + width, found.end());
        for (int k = 0; k < width; k++)
            _near[static_cast<std::size_t>(u - 1) * width + k] = found[k].second;
    }
}

} // namespace Varlo
