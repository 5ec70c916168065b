/*
 * Improves a tour by local search on its separate routes. read() splits the tour into rows of
 * cells with running costs and loads, descend() tries moves around each customer and its near ones
 * until a pass gains nothing, and write() joins the routes again. A taken move goes through
 * rewrite(), which counts it in _moves and stamps the changed routes, and these stamps tell later
 * passes which pairs to price again. size_for() must come before read(), and shuffle_order() must
 * have filled _order before descend().
 */
#include "req/search/Descent.hh"

#include <algorithm>

#include "Quorra/deadline.hh"
#include "Quorra/random.hh"
#include "req/search/Relocate.hh"
#include "req/search/Swap.hh"
#include "req/search/Two_Opt.hh"
#include "req/search/Two_Opt_Star.hh"

namespace Varlo {

void Descent::size_for(int n, int slots) {
    _n = n;
    _slots = slots;
    // A single route may hold all n customers, and the two extra cells are the depot at either
    // end. A new n shifts where the rows start, so routes read earlier are void and read() has to
    // follow. With n = 5 and 3 slots a row has 7 cells and the tour 5 + 3 - 1 = 7 entries.
    _stride = n + 2;
    const std::size_t cells = static_cast<std::size_t>(slots) * static_cast<std::size_t>(_stride);
    const std::size_t points = static_cast<std::size_t>(n) + 1;
    const std::size_t entries = static_cast<std::size_t>(n + slots - 1);
    if (_cell_count < cells) {
        // Left uninitialised: each route writes only the cells it holds,
        // so the memory in use grows with n, not with n x slots.
        _cells.reset(new Cell[cells]);
        _cell_count = cells;
    }
    if (_routes.size() < static_cast<std::size_t>(slots)) {
        _routes.resize(static_cast<std::size_t>(slots));
        _separators.resize(static_cast<std::size_t>(slots));
        _sectors.resize(static_cast<std::size_t>(slots));
    }
    if (_place.size() < points) {
        _place.resize(points);
        _order.resize(points);
        _tested.resize(points);
        _buffer_a.resize(points);
        _buffer_b.resize(points);
    }
    if (_points_a.size() < points + 1) {
        _points_a.resize(points + 1);
        _points_b.resize(points + 1);
        _angles.resize(points + 1);
    }
    if (_saved.size() < entries)
        _saved.resize(entries);
}

void Descent::read(const Problem& pbm, const Penalty_Weights& weights, const int* tour) {
    _pbm = &pbm;
    _demand = pbm.demands();
    _rules = Route_Cost(pbm, weights);
    // The counter restarts before the routes are committed, so that they are stamped 0 and -1
    // stays older than any stamp.
    _moves = 0;
    _emptied_at = -1;
    for (int r = 0; r < _slots; r++)
        _sectors[r] = Route_Sector{};
    const int m = _n + _slots - 1;
    std::copy(tour, tour + m, _saved.begin());
    int r = 0, size = 0;
    walk_routes(
        pbm, tour, static_cast<unsigned int>(m), [&](int v) { _buffer_a[size++] = v; },
        [&](int at) {
            if (at < m)
                _separators[r] = tour[at];
            commit(r++, _buffer_a.data(), size);
            size = 0;
            return true;
        });
}

void Descent::shuffle_order() {
    for (int i = 0; i < _n; i++)
        _order[i] = i + 1;
    for (int i = _n - 1; i > 0; i--)
        std::swap(_order[i], _order[rand_int(0, static_cast<float>(i))]);
}

void Descent::descend(const NeighbourLists& lists, int width, const Polar_Angles* angles) {
    std::fill(_tested.begin(), _tested.begin() + _n + 1, -1);
    // Wider lists mean more work per customer, so the watch gets a smaller number: width 20 gives
    // 409, and a width above 8192 gives 1, not 0.
    Deadline_Watch deadline(std::max(1, 8192 / std::max(1, width)));
    bool first_pass = true, improved = true;
    while (improved) {
        improved = false;
        for (int k = 0; k < _n; k++) {
            if (deadline.passed())
                return;
            const int u = _order[k];
            const int last = _tested[u];
            // Stamped before the tries, with the old value kept in last: a move taken while u is
            // being looked at gets a higher number, so the pairs it touches are priced again in
            // the next pass. If _moves is 5 here, the next move stamps its routes 6, and 6 > 5.
            _tested[u] = _moves;
            const int* near = lists.of(u);
            for (int i = 0; i < width; i++) {
                const int v = near[i];
                // Places are looked up afresh for each v, since a move just taken may have put u
                // in another route.
                const int changed =
                    std::max(_routes[_place[u].route].modified, _routes[_place[v].route].modified);
                if ((first_pass || changed > last) && try_pair(u, v))
                    improved = true;
            }
            // A route emptied elsewhere since then offers u a new option even if its own route is
            // unchanged.
            const bool fresh =
                first_pass || _routes[_place[u].route].modified > last || _emptied_at > last;
            if (fresh && try_empty_route(u))
                improved = true;
        }
        if (angles != nullptr && swap_star_pass(*angles, first_pass))
            improved = true;
        first_pass = false;
    }
}

void Descent::write(int* tour) const {
    int p = 0;
    for (int r = 0; r < _slots; r++) {
        const Cell* s = cells(r);
        for (int i = 1; i <= _routes[r].size; i++)
            tour[p++] = s[i].point;
        // With routes 2 and 1 3 and separator 4 the tour becomes 2 4 1 3.
        if (r + 1 < _slots)
            tour[p++] = _separators[r];
    }
}

void Descent::restore(int* tour) const {
    std::copy(_saved.begin(), _saved.begin() + _n + _slots - 1, tour);
}

void Descent::commit(int r, const int* customers, int size) {
    Cell* s = cells(r);
    s[0].point = 0;
    for (int p = 1; p <= size; p++)
        s[p].point = customers[p - 1];
    s[size + 1].point = 0;
    _routes[r].size = size;
    refresh(r);
}

void Descent::refresh(int r) {
    Cell* s = cells(r);
    Route& route = _routes[r];
    const int size = route.size;
    s[0].cost_to = 0.0;
    s[0].leg = 0.0;
    s[0].load_to = 0;
    // The loop runs on to the closing depot, so its cell includes the return leg: legs of 4, 3 and
    // 5 give 4, 7 and 12, and 12 is the route's cost.
    for (int p = 1; p <= size + 1; p++) {
        const int v = s[p].point;
        s[p].leg = d(s[p - 1].point, v);
        s[p].cost_to = s[p - 1].cost_to + s[p].leg;
        s[p].load_to = s[p - 1].load_to + (v == 0 ? 0 : _demand[v]);
        _place[v] = Place{r, p}; // the depot's entry is never read
    }
    route.cost = s[size + 1].cost_to;
    route.load = s[size + 1].load_to;
    route.priced = _rules.price(route.cost, route.load);
    route.modified = _moves;
    if (size == 0)
        _emptied_at = _moves;
}

int Descent::assemble(int* out, const Piece* first, const Piece* last) const {
    int size = 0;
    for (const Piece* at = first; at != last; at++) {
        const Piece& piece = *at;
        const Cell* s = cells(piece.route);
        // A piece with to < from copies nothing in either direction, so callers can pass 1..0
        // without a test when a segment opens its route.
        if (piece.reversed)
            for (int p = piece.to; p >= piece.from; p--)
                out[size++] = s[p].point;
        else
            for (int p = piece.from; p <= piece.to; p++)
                out[size++] = s[p].point;
    }
    return size;
}

void Descent::rewrite(int r, std::initializer_list<Piece> pieces) {
    const double before = _routes[r].priced;
    _moves++;
    // The pieces point into the row that commit() overwrites, so the new order is gathered in a
    // buffer first.
    commit(r, _buffer_a.data(), assemble(_buffer_a.data(), pieces));
    check_gain(before, _routes[r].priced);
}

void Descent::rewrite(int r1, std::initializer_list<Piece> pieces1, int r2,
                      std::initializer_list<Piece> pieces2) {
    const double before = _routes[r1].priced + _routes[r2].priced;
    _moves++;
    const int size1 = assemble(_buffer_a.data(), pieces1);
    const int size2 = assemble(_buffer_b.data(), pieces2);
    commit(r1, _buffer_a.data(), size1);
    commit(r2, _buffer_b.data(), size2);
    check_gain(before, _routes[r1].priced + _routes[r2].priced);
}

void Descent::rewrite(int r1, const Piece* pieces1, int count1, int r2, const Piece* pieces2,
                      int count2) {
    const double before = _routes[r1].priced + _routes[r2].priced;
    _moves++;
    const int size1 = assemble(_buffer_a.data(), pieces1, pieces1 + count1);
    const int size2 = assemble(_buffer_b.data(), pieces2, pieces2 + count2);
    commit(r1, _buffer_a.data(), size1);
    commit(r2, _buffer_b.data(), size2);
    check_gain(before, _routes[r1].priced + _routes[r2].priced);
}

bool Descent::try_pair(int u, int v) {
    // These positions hold only until a move is taken, hence the return after the first success.
    const Place pu = _place[u], pv = _place[v];
    const int ru = pu.route, rv = pv.route;
    const bool pair_u = cells(ru)[pu.pos + 1].point != 0;
    const bool pair_v = cells(rv)[pv.pos + 1].point != 0;
    if (relocate(ru, pu.pos, 1, false, rv, pv.pos))
        return true;
    if (pair_u &&
        (relocate(ru, pu.pos, 2, false, rv, pv.pos) || relocate(ru, pu.pos, 2, true, rv, pv.pos)))
        return true;
    // A single u against v's pair is not tried here; it comes up when v is visited and u is in its
    // list.
    if (swap(ru, pu.pos, 1, rv, pv.pos, 1) || (pair_u && swap(ru, pu.pos, 2, rv, pv.pos, 1)) ||
        (pair_u && pair_v && swap(ru, pu.pos, 2, rv, pv.pos, 2)))
        return true;
    if (ru == rv ? two_opt(ru, pu.pos, pv.pos)
                 : exchange_tails(ru, pu.pos, rv, pv.pos) || exchange_heads(ru, pu.pos, rv, pv.pos))
        return true;
    if (pv.pos != 1)
        return false;
    // v opens its route: the same insertions and cuts at the depot before it.
    if (relocate(ru, pu.pos, 1, false, rv, 0))
        return true;
    if (pair_u && (relocate(ru, pu.pos, 2, false, rv, 0) || relocate(ru, pu.pos, 2, true, rv, 0)))
        return true;
    return ru != rv && (exchange_tails(ru, pu.pos, rv, 0) || exchange_heads(ru, pu.pos, rv, 0));
}

bool Descent::try_empty_route(int u) {
    int e = 0;
    while (e < _slots && _routes[e].size != 0)
        e++;
    // u's own route holds at least u, so e is always another route.
    if (e == _slots)
        return false;
    const Place pu = _place[u];
    const bool pair_u = cells(pu.route)[pu.pos + 1].point != 0;
    return relocate(pu.route, pu.pos, 1, false, e, 0) ||
           (pair_u && relocate(pu.route, pu.pos, 2, false, e, 0)) ||
           exchange_tails(pu.route, pu.pos, e, 0);
}

} // namespace Varlo
