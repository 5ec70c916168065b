/*
 * Exchanges one customer of a route with one of another where that lowers the penalised cost.
 * Descent::swap_star_pass walks the route pairs, skips those unchanged since their last test or
 * with sectors apart, and gives the rest to swap_star, which copies both routes into flat arrays
 * and asks Swap_Star::best for a move. An improving move is cut into pieces by exchanged and
 * handed to rewrite. Sectors are kept per route until its modified stamp changes and read the
 * polar angles, so Polar_Angles::ensure must run before a pass.
 */
#include "req/search/Swap_Star.hh"

#include "req/search/Descent.hh"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Varlo {

namespace {
const double kNowhere = std::numeric_limits<double>::infinity();
const double kTurn = 2.0 * 3.14159265358979323846;
} // namespace

// Keeps the three lowest costs in ascending order, shifting from the back so that no entry is
// overwritten before it is copied. The strict comparisons leave the earlier place ahead on a tie.
void Swap_Star::Places::offer(double c, int at) {
    if (c < cost[0]) {
        cost[2] = cost[1], after[2] = after[1];
        cost[1] = cost[0], after[1] = after[0];
        cost[0] = c, after[0] = at;
    } else if (c < cost[1]) {
        cost[2] = cost[1], after[2] = after[1];
        cost[1] = c, after[1] = at;
    } else if (c < cost[2]) {
        cost[2] = c, after[2] = at;
    }
}

void Swap_Star::rank_places(const Problem& pbm, const Route_Points& from, const Route_Points& into,
                            std::vector<Places>& places) {
    // Grown but never shrunk, so entries past from.size may be left from a longer route. Entry 0
    // stays unused because positions start at 1.
    if (places.size() < static_cast<std::size_t>(from.size) + 1)
        places.resize(static_cast<std::size_t>(from.size) + 1);
    for (int q = 1; q <= from.size; q++) {
        const int v = from.point[q];
        Places& best = places[static_cast<std::size_t>(q)];
        // Unfilled entries keep an infinite cost and place -1, so a route with fewer than three
        // places needs no special case in best.
        best = Places{{kNowhere, kNowhere, kNowhere}, {-1, -1, -1}};
        for (int p = 0; p <= into.size; p++) {
            const int a = into.point[p], b = into.point[p + 1];
            // The detour of putting v between neighbours a and b: with legs 4 and 5 replacing one
            // of 6, the cost is 3. Place p means after position p, and 0 means straight after the
            // depot.
            best.offer(pbm.distance(v, a) + pbm.distance(v, b) - pbm.distance(a, b), p);
        }
    }
}

Swap_Star_Move Swap_Star::best(const Problem& pbm, const Route_Cost& rules, const Route_Points& one,
                               const Route_Points& two) {
    Swap_Star_Move found;
    if (one.size == 0 || two.size == 0)
        return found;
    rank_places(pbm, two, one, _into_one);
    rank_places(pbm, one, two, _into_two);
    auto removals = [&pbm](const Route_Points& r, std::vector<double>& out) {
        if (out.size() < static_cast<std::size_t>(r.size) + 1)
            out.resize(static_cast<std::size_t>(r.size) + 1);
        for (int p = 1; p <= r.size; p++) {
            const int a = r.point[p - 1], u = r.point[p], b = r.point[p + 1];
            // What the route's cost changes by when u leaves: legs 5 and 6 replaced by a direct 8
            // give -3.
            out[static_cast<std::size_t>(p)] =
                pbm.distance(a, b) - pbm.distance(a, u) - pbm.distance(u, b);
        }
    };
    removals(one, _removal_one);
    removals(two, _removal_two);

    // The cheapest place for the customer of `places` in route r once the
    // customer at position p has left it: p's own place, or the first of the
    // three cheapest that is not beside p.
    auto place = [&pbm](const Route_Points& r, int p, int arriving, const Places& places,
                        int& after) {
        const int a = r.point[p - 1], b = r.point[p + 1];
        // Start from the place left empty. Its detour is measured against the direct leg a to b,
        // which the removal term has already charged.
        double cost = pbm.distance(a, arriving) + pbm.distance(arriving, b) - pbm.distance(a, b);
        after = p;
        for (int k = 0; k < 3; k++) {
            const int at = places.after[k];
            // Places p - 1 and p price legs that touch the leaving customer and vanish with it.
            // They are two at most, so one of the three ranked places is always left to look at.
            if (at == p - 1 || at == p)
                continue;
            if (places.cost[k] < cost) {
                cost = places.cost[k];
                after = at;
            }
            // The places are ranked, so later ones cannot be cheaper than the first usable one.
            break;
        }
        return cost;
    };

    const double now = rules.price(one.cost, one.load) + rules.price(two.cost, two.load);
    const int* demand = pbm.demands();
    found.change = kNowhere;
    for (int p = 1; p <= one.size; p++) {
        const int u = one.point[p];
        for (int q = 1; q <= two.size; q++) {
            const int v = two.point[q];
            int v_after = 0, u_after = 0;
            const double into_one =
                place(one, p, v, _into_one[static_cast<std::size_t>(q)], v_after);
            const double into_two =
                place(two, q, u, _into_two[static_cast<std::size_t>(p)], u_after);
            // Widened before subtracting so the difference cannot overflow an int. With demands 7
            // for v and 4 for u, route one gains 3 and route two loses 3.
            const long long moved = static_cast<long long>(demand[v]) - demand[u];
            const double change =
                rules.price(one.cost + _removal_one[static_cast<std::size_t>(p)] + into_one,
                            one.load + moved) +
                rules.price(two.cost + _removal_two[static_cast<std::size_t>(q)] + into_two,
                            two.load - moved) -
                now;
            // Strict, so the first pair found wins a tie. The result may be positive; the caller
            // decides whether it improves.
            if (change < found.change)
                found = Swap_Star_Move{change, p, q, v_after, u_after};
        }
    }
    return found;
}

void Polar_Angles::ensure(const Problem& pbm) {
    if (_owner == &pbm && _revision == pbm.revision())
        return;
    _owner = &pbm;
    _revision = pbm.revision();
    const int points = pbm.nCustomers() + 1;
    _angle.resize(static_cast<std::size_t>(points));
    // Without coordinates every route lies at angle 0, and every two overlap.
    for (int i = 0; i < points; i++) {
        if (!pbm.has_coordinates()) {
            _angle[static_cast<std::size_t>(i)] = 0.0;
            continue;
        }
        double a = std::atan2(pbm.y(i) - pbm.y(0), pbm.x(i) - pbm.x(0));
        if (a < 0)
            a += kTurn;
        // A tiny negative angle plus a full turn can round to the full turn itself, which would
        // fall outside the half-open range, so it becomes 0.
        _angle[static_cast<std::size_t>(i)] = a < kTurn ? a : 0.0;
    }
}

// The arc leaves out the widest gap between angles next to each other.
Sector Sector::covering(double* angles, int count) {
    Sector s;
    if (count == 0)
        return s;
    std::sort(angles, angles + count);
    int after_gap = 0;
    // The gap across angle 0, from the last angle round to the first, is the one to beat. For 0.1,
    // 0.3 and 6.2 it is about 0.18; the gap of 5.9 before 6.2 wins, so the arc starts at 6.2 and
    // is about 0.38 wide, passing through 0.
    double gap = angles[0] + kTurn - angles[count - 1];
    for (int k = 1; k < count; k++)
        if (angles[k] - angles[k - 1] > gap) {
            gap = angles[k] - angles[k - 1];
            after_gap = k;
        }
    s.start = angles[after_gap];
    s.width = kTurn - gap;
    return s;
}

bool Sector::overlaps(const Sector& other) const {
    if (width < 0 || other.width < 0)
        return false;
    auto ahead = [](double from, double to) { // counter-clockwise distance
        const double d = to - from;
        return d < 0 ? d + kTurn : d;
    };
    // Two arcs meet exactly when one of them contains the other's start. From 6.2 to 0.1 the
    // distance is -6.1 plus a turn, about 0.18, so arcs across angle 0 work too.
    return ahead(start, other.start) <= width || ahead(other.start, start) <= other.width;
}

// ---- SWAP* in the descent ----

const Sector& Descent::sector(int r, const Polar_Angles& angles) {
    Route_Sector& rs = _sectors[r];
    // A negative width marks a sector not yet computed or a route that had no customers, so it is
    // computed whatever the stamp says.
    if (rs.at != _routes[r].modified || rs.sector.width < 0) {
        const Cell* s = cells(r);
        const int size = _routes[r].size;
        for (int p = 1; p <= size; p++)
            _angles[p - 1] = angles.of(s[p].point);
        rs.sector = Sector::covering(_angles.data(), size);
        rs.at = _routes[r].modified;
    }
    return rs.sector;
}

bool Descent::swap_star_pass(const Polar_Angles& angles, bool first_pass) {
    bool improved = false;
    for (int r1 = 0; r1 < _slots; r1++) {
        const int last = _sectors[r1].tested;
        // Stamped before the pairs are tried, so a route whose modified stamp passes this value
        // during the loop is tried against r1 again in the next pass.
        _sectors[r1].tested = _moves;
        for (int r2 = r1 + 1; r2 < _slots; r2++) {
            if (_routes[r1].size == 0 || _routes[r2].size == 0)
                continue;
            const int changed = std::max(_routes[r1].modified, _routes[r2].modified);
            if (!first_pass && changed <= last)
                continue;
            if (sector(r1, angles).overlaps(sector(r2, angles)) && swap_star(r1, r2))
                improved = true;
        }
    }
    return improved;
}

// The result points into `out`, which must already hold size + 2 entries and stay untouched while
// the result is used. That is why swap_star passes a separate buffer for each route.
Route_Points Descent::points_of(int r, std::vector<int>& out) const {
    const Cell* s = cells(r);
    const Route& route = _routes[r];
    for (int p = 0; p <= route.size + 1; p++)
        out[p] = s[p].point;
    return Route_Points{out.data(), route.size, route.cost, route.load};
}

// Lists the pieces of route r's new order and returns their number, 3 or 4. `after` counts
// positions with the customer at p still in place. For size 6, p = 5 and after = 2, the pieces are
// 1-2, the arrival, 3-4 and 6-6. A piece that ends one before its start, such as 1-0, is empty.
int Descent::exchanged(int r, int p, int after, int other, int from, Piece* out) const {
    const int size = _routes[r].size;
    const Piece arriving{other, from, from, false};
    int k = 0;
    if (after == p) {
        out[k++] = {r, 1, p - 1, false};
        out[k++] = arriving;
        out[k++] = {r, p + 1, size, false};
    } else if (after < p) {
        out[k++] = {r, 1, after, false};
        out[k++] = arriving;
        out[k++] = {r, after + 1, p - 1, false};
        out[k++] = {r, p + 1, size, false};
    } else {
        out[k++] = {r, 1, p - 1, false};
        out[k++] = {r, p + 1, after, false};
        out[k++] = arriving;
        out[k++] = {r, after + 1, size, false};
    }
    return k;
}

bool Descent::swap_star(int r1, int r2) {
    const Swap_Star_Move move =
        _swap_star.best(*_pbm, _rules, points_of(r1, _points_a), points_of(r2, _points_b));
    if (!improves(move.change))
        return false;
    Piece one[4], two[4];
    // Both lists name cells by their old positions, and each takes a customer from the other
    // route, so both are built before a single rewrite changes the two routes together.
    const int count1 = exchanged(r1, move.u, move.v_after, r2, move.v, one);
    const int count2 = exchanged(r2, move.v, move.u_after, r1, move.u, two);
    rewrite(r1, one, count1, r2, two, count2);
    return true;
}

} // namespace Varlo
