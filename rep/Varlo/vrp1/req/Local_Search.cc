#include "req/Local_Search.hh"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "Quorra/check.hh"
#include "Quorra/fatal.hh"
#include "Quorra/random.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"
#include "req/search/Neighbour_Lists.hh"
#include "req/search/Swap_Star.hh"

namespace Varlo {

const char* const kNeighboursPositive =
    "what follows the probability is a positive number of neighbours or a comment";
const char* const kSwapStarFlag = "a number after the neighbour count is 0 or 1 (SWAP*)";

namespace {

thread_local Neighbour_Lists neighbour_cache;
thread_local Polar_Angles polar_angles;

// Positions from..to (inclusive) of one route, forwards or backwards; empty
// when to < from.
struct Piece {
    int route, from, to;
    bool reversed;
};

// One position of a route: the point there and the route's figures from
// the depot up to it, side by side so that pricing a move near a position
// reads one or two cache lines.
struct Cell {
    double cost_to;    // travel time from the depot to here
    double leg;        // travel time of the leg that arrives here
    long long load_to; // load from the depot up to here
    int point;         // the customer, 0 for the depot at either end
    int unused;
};

struct Place {
    int route, pos;
};

// The routes of one tour while it descends. Route r keeps its customers at
// positions 1..size of its row of cells, with the depot at 0 and size + 1,
// so that every move is priced from a few look-ups. A taken move rewrites
// the one or two routes it touches and nothing else.
class Descent {
public:
    // Storage for n customers in `slots` routes; allocates only when it grows.
    void size_for(int n, int slots) {
        _n = n;
        _slots = slots;
        _stride = n + 2;
        const std::size_t cells =
            static_cast<std::size_t>(slots) * static_cast<std::size_t>(_stride);
        const std::size_t points = static_cast<std::size_t>(n) + 1;
        const std::size_t entries = static_cast<std::size_t>(n + slots - 1);
        if (_cells.size() < cells)
            _cells.resize(cells);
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

    // The routes of `tour`, a permutation of 1..n + slots - 1.
    void read(const Problem& pbm, const Penalty_Weights& weights, const int* tour) {
        _pbm = &pbm;
        _demand = pbm.demands();
        _rules = Route_Cost(pbm, weights);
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

    // The order in which customers are visited: Fisher-Yates from the last
    // place down, one rand_int(0, i) for each i from n - 1 to 1.
    void shuffle_order() {
        for (int i = 0; i < _n; i++)
            _order[i] = i + 1;
        for (int i = _n - 1; i > 0; i--)
            std::swap(_order[i], _order[rand_int(0, static_cast<float>(i))]);
    }

    // Passes over the customers until one finds no improving move. A pair
    // (u, v) is priced from u's route and v's only, so a pass skips it when
    // neither route has changed since u was last looked at.
    void descend(const Neighbour_Lists& lists, int width, const Polar_Angles* angles) {
        std::fill(_tested.begin(), _tested.begin() + _n + 1, -1);
        bool first_pass = true, improved = true;
        while (improved) {
            improved = false;
            for (int k = 0; k < _n; k++) {
                const int u = _order[k];
                const int last = _tested[u];
                _tested[u] = _moves;
                const int* near = lists.of(u);
                for (int i = 0; i < width; i++) {
                    const int v = near[i];
                    const int changed = std::max(_routes[_place[u].route].modified,
                                                 _routes[_place[v].route].modified);
                    if ((first_pass || changed > last) && try_pair(u, v))
                        improved = true;
                }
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

    int moves() const { return _moves; }

    // The routes back into the tour, in their slots, between the separators
    // in their old order.
    void write(int* tour) const {
        int p = 0;
        for (int r = 0; r < _slots; r++) {
            const Cell* s = cells(r);
            for (int i = 1; i <= _routes[r].size; i++)
                tour[p++] = s[i].point;
            if (r + 1 < _slots)
                tour[p++] = _separators[r];
        }
    }

    // The tour as read() found it.
    void restore(int* tour) const {
        std::copy(_saved.begin(), _saved.begin() + _n + _slots - 1, tour);
    }

private:
    struct Route {
        int size;
        double cost; // travel time, return leg included
        long long load;
        double priced; // cost plus penalties
        int modified;  // the move that last changed it
    };

    const Problem* _pbm = nullptr;
    const int* _demand = nullptr;
    Route_Cost _rules;
    int _n = 0, _slots = 0, _stride = 0;
    std::vector<Cell> _cells;
    std::vector<Route> _routes;
    std::vector<int> _separators;
    std::vector<Place> _place;        // by customer
    std::vector<int> _order, _tested; // _tested[u]: move count when u was last looked at
    std::vector<int> _buffer_a, _buffer_b;
    std::vector<int> _saved;
    // SWAP*'s figures: each route's sector as of a move, and when the
    // route's pairs were last tried.
    struct Route_Sector {
        Sector sector;
        int at = -1;
        int tested = -1;
    };
    std::vector<Route_Sector> _sectors;
    std::vector<int> _points_a, _points_b;
    std::vector<double> _angles;
    Swap_Star _swap_star;
    int _moves = 0;
    int _emptied_at = -1; // the move that last emptied a route

    Cell* cells(int r) { return _cells.data() + static_cast<std::size_t>(r) * _stride; }
    const Cell* cells(int r) const { return _cells.data() + static_cast<std::size_t>(r) * _stride; }
    double d(int a, int b) const { return _pbm->distance_row(a)[b]; }
    static bool improves(double change) { return change < -kImprovement; }

    // What a route's share of the fitness changes by when its travel time
    // becomes `cost` (its load unchanged), or by when two routes become the
    // given ones. Penalties only add, so the travel time alone rules out most
    // tries before the penalties are priced; those report no change.
    double change_of_one(double cost, const Route& route) const {
        if (cost - route.priced >= -kImprovement)
            return 0.0;
        return _rules.price(cost, route.load) - route.priced;
    }
    double change_of_two(double cost_1, long long load_1, double cost_2, long long load_2,
                         const Route& one, const Route& two) const {
        const double now = one.priced + two.priced;
        if (cost_1 + cost_2 - now >= -kImprovement)
            return 0.0;
        return _rules.price(cost_1, load_1) + _rules.price(cost_2, load_2) - now;
    }

    // Route r becomes the `size` customers of `customers`; its figures are
    // recomputed and it is stamped with the current move.
    void commit(int r, const int* customers, int size) {
        Cell* s = cells(r);
        s[0].point = 0;
        for (int p = 1; p <= size; p++)
            s[p].point = customers[p - 1];
        s[size + 1].point = 0;
        _routes[r].size = size;
        refresh(r);
    }

    void refresh(int r) {
        Cell* s = cells(r);
        Route& route = _routes[r];
        const int size = route.size;
        s[0].cost_to = 0.0;
        s[0].leg = 0.0;
        s[0].load_to = 0;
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

    // Customers of the pieces, in order, into out; returns how many.
    int assemble(int* out, std::initializer_list<Piece> pieces) const {
        return assemble(out, pieces.begin(), pieces.end());
    }
    int assemble(int* out, const Piece* first, const Piece* last) const {
        int size = 0;
        for (const Piece* at = first; at != last; at++) {
            const Piece& piece = *at;
            const Cell* s = cells(piece.route);
            if (piece.reversed)
                for (int p = piece.to; p >= piece.from; p--)
                    out[size++] = s[p].point;
            else
                for (int p = piece.from; p <= piece.to; p++)
                    out[size++] = s[p].point;
        }
        return size;
    }

    __attribute__((noinline)) void rewrite(int r, std::initializer_list<Piece> pieces) {
        const double before = _routes[r].priced;
        _moves++;
        commit(r, _buffer_a.data(), assemble(_buffer_a.data(), pieces));
        check_gain(before, _routes[r].priced);
    }

    // Both new routes are assembled from the old ones before either is stored.
    __attribute__((noinline)) void rewrite(int r1, std::initializer_list<Piece> pieces1, int r2,
                                           std::initializer_list<Piece> pieces2) {
        const double before = _routes[r1].priced + _routes[r2].priced;
        _moves++;
        const int size1 = assemble(_buffer_a.data(), pieces1);
        const int size2 = assemble(_buffer_b.data(), pieces2);
        commit(r1, _buffer_a.data(), size1);
        commit(r2, _buffer_b.data(), size2);
        check_gain(before, _routes[r1].priced + _routes[r2].priced);
    }

    __attribute__((noinline)) void rewrite(int r1, const Piece* pieces1, int count1, int r2,
                                           const Piece* pieces2, int count2) {
        const double before = _routes[r1].priced + _routes[r2].priced;
        _moves++;
        const int size1 = assemble(_buffer_a.data(), pieces1, pieces1 + count1);
        const int size2 = assemble(_buffer_b.data(), pieces2, pieces2 + count2);
        commit(r1, _buffer_a.data(), size1);
        commit(r2, _buffer_b.data(), size2);
        check_gain(before, _routes[r1].priced + _routes[r2].priced);
    }

    // A taken move, recomputed from its routes, must have gained what its
    // pricing promised, give or take rounding: a move priced wrong would
    // otherwise let the descent go round in circles.
    static void check_gain(double before, double after) {
        QUORRA_CHECK("Varlo.req", after < before - kImprovement / 2);
    }

    bool try_pair(int u, int v) {
        const Place pu = _place[u], pv = _place[v];
        const int ru = pu.route, rv = pv.route;
        const bool pair_u = cells(ru)[pu.pos + 1].point != 0;
        const bool pair_v = cells(rv)[pv.pos + 1].point != 0;
        if (relocate(ru, pu.pos, 1, false, rv, pv.pos))
            return true;
        if (pair_u && (relocate(ru, pu.pos, 2, false, rv, pv.pos) ||
                       relocate(ru, pu.pos, 2, true, rv, pv.pos)))
            return true;
        if (swap(ru, pu.pos, 1, rv, pv.pos, 1) || (pair_u && swap(ru, pu.pos, 2, rv, pv.pos, 1)) ||
            (pair_u && pair_v && swap(ru, pu.pos, 2, rv, pv.pos, 2)))
            return true;
        if (ru == rv
                ? two_opt(ru, pu.pos, pv.pos)
                : exchange_tails(ru, pu.pos, rv, pv.pos) || exchange_heads(ru, pu.pos, rv, pv.pos))
            return true;
        if (pv.pos != 1)
            return false;
        // v opens its route: the same insertions and cuts at the depot before it.
        if (relocate(ru, pu.pos, 1, false, rv, 0))
            return true;
        if (pair_u &&
            (relocate(ru, pu.pos, 2, false, rv, 0) || relocate(ru, pu.pos, 2, true, rv, 0)))
            return true;
        return ru != rv && (exchange_tails(ru, pu.pos, rv, 0) || exchange_heads(ru, pu.pos, rv, 0));
    }

    // All empty routes cost the same, so the first one stands for them all.
    // Inside an empty route a pair costs the same either way round, and
    // 2-opt* with it is one move whichever way.
    bool try_empty_route(int u) {
        int e = 0;
        while (e < _slots && _routes[e].size != 0)
            e++;
        if (e == _slots)
            return false;
        const Place pu = _place[u];
        const bool pair_u = cells(pu.route)[pu.pos + 1].point != 0;
        return relocate(pu.route, pu.pos, 1, false, e, 0) ||
               (pair_u && relocate(pu.route, pu.pos, 2, false, e, 0)) ||
               exchange_tails(pu.route, pu.pos, e, 0);
    }

    // Moves the len (1 or 2) customers from position pu of route ru, turned
    // round when `reversed`, to just after position pv of route rv.
    // The tries are inlined into try_pair, so that what they share is loaded once.
    __attribute__((always_inline)) bool relocate(int ru, int pu, int len, bool reversed, int rv,
                                                 int pv) {
        const Cell* s = cells(ru);
        const int a = s[pu - 1].point, first = s[pu].point, last = s[pu + len - 1].point;
        const int b = s[pu + len].point;
        const int head = reversed ? last : first, tail = reversed ? first : last;
        const Route& from = _routes[ru];
        const double cut = d(a, b) - s[pu].leg - s[pu + len].leg;
        double change;
        if (ru == rv) {
            if (pv >= pu && pv < pu + len)
                return false; // inside the segment
            if (pv == pu - 1 && !reversed)
                return false; // where it is
            // Turned round in place, the segment's neighbours are a and b.
            const bool in_place = pv == pu - 1;
            const int before = s[pv].point, after = in_place ? b : s[pv + 1].point;
            const double old_leg = in_place ? d(a, b) : s[pv + 1].leg;
            const double put = d(before, head) + d(tail, after) - old_leg;
            change = change_of_one(from.cost + cut + put, from);
        } else {
            const Cell* t = cells(rv);
            const int before = t[pv].point, after = t[pv + 1].point;
            const Route& to = _routes[rv];
            const double inner = len == 2 ? s[pu + 1].leg : 0.0;
            const long long load = s[pu + len - 1].load_to - s[pu - 1].load_to;
            const double put = d(before, head) + inner + d(tail, after) - t[pv + 1].leg;
            change = change_of_two(from.cost + cut - inner, from.load - load, to.cost + put,
                                   to.load + load, from, to);
        }
        if (!improves(change))
            return false;
        const Piece segment{ru, pu, pu + len - 1, reversed};
        if (ru != rv) {
            rewrite(ru, {{ru, 1, pu - 1, false}, {ru, pu + len, from.size, false}}, rv,
                    {{rv, 1, pv, false}, segment, {rv, pv + 1, _routes[rv].size, false}});
        } else if (pv < pu) {
            rewrite(ru, {{ru, 1, pv, false},
                         segment,
                         {ru, pv + 1, pu - 1, false},
                         {ru, pu + len, from.size, false}});
        } else {
            rewrite(ru, {{ru, 1, pu - 1, false},
                         {ru, pu + len, pv, false},
                         segment,
                         {ru, pv + 1, from.size, false}});
        }
        return true;
    }

    // Exchanges the lu customers from position pu of route ru with the lv
    // from pv of rv, each segment keeping its direction. Neighbouring
    // segments of one route are left to the relocations, which cover them.
    __attribute__((always_inline)) bool swap(int ru, int pu, int lu, int rv, int pv, int lv) {
        const Cell* s = cells(ru);
        const Cell* t = cells(rv);
        const int a = s[pu - 1].point, u1 = s[pu].point, u2 = s[pu + lu - 1].point;
        const int b = s[pu + lu].point;
        const int c = t[pv - 1].point, v1 = t[pv].point, v2 = t[pv + lv - 1].point;
        const int e = t[pv + lv].point;
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double out_u = d(a, v1) + d(v2, b) - s[pu].leg - s[pu + lu].leg;
        const double out_v = d(c, u1) + d(u2, e) - t[pv].leg - t[pv + lv].leg;
        double change;
        if (ru == rv) {
            if (!(pv + lv < pu || pu + lu < pv))
                return false;
            change = change_of_one(one.cost + out_u + out_v, one);
        } else {
            const double inner_u = lu == 2 ? s[pu + 1].leg : 0.0;
            const double inner_v = lv == 2 ? t[pv + 1].leg : 0.0;
            const long long load_u = s[pu + lu - 1].load_to - s[pu - 1].load_to;
            const long long load_v = t[pv + lv - 1].load_to - t[pv - 1].load_to;
            change = change_of_two(one.cost + out_u + inner_v - inner_u, one.load + load_v - load_u,
                                   two.cost + out_v + inner_u - inner_v, two.load + load_u - load_v,
                                   one, two);
        }
        if (!improves(change))
            return false;
        const Piece seg_u{ru, pu, pu + lu - 1, false}, seg_v{rv, pv, pv + lv - 1, false};
        if (ru != rv) {
            rewrite(ru, {{ru, 1, pu - 1, false}, seg_v, {ru, pu + lu, one.size, false}}, rv,
                    {{rv, 1, pv - 1, false}, seg_u, {rv, pv + lv, two.size, false}});
        } else if (pu < pv) {
            rewrite(ru, {{ru, 1, pu - 1, false},
                         seg_v,
                         {ru, pu + lu, pv - 1, false},
                         seg_u,
                         {ru, pv + lv, one.size, false}});
        } else {
            rewrite(ru, {{ru, 1, pv - 1, false},
                         seg_u,
                         {ru, pv + lv, pu - 1, false},
                         seg_v,
                         {ru, pu + lu, one.size, false}});
        }
        return true;
    }

    // The two reversals inside route r that join the customers at positions
    // p and q: of p + 1..q, and of p..q - 1 (p < q after ordering). The matrix
    // is symmetric, so a reversed stretch costs what it cost before.
    __attribute__((always_inline)) bool two_opt(int r, int pu, int pv) {
        const int p = std::min(pu, pv), q = std::max(pu, pv);
        if (q < p + 2)
            return false;
        const Cell* s = cells(r);
        const Route& route = _routes[r];
        const int at_p = s[p].point, at_q = s[q].point;
        const double joined = d(at_p, at_q);
        const double after =
            joined + d(s[p + 1].point, s[q + 1].point) - s[p + 1].leg - s[q + 1].leg;
        if (improves(change_of_one(route.cost + after, route))) {
            reverse(r, p + 1, q);
            return true;
        }
        const double before = d(s[p - 1].point, s[q - 1].point) + joined - s[p].leg - s[q].leg;
        if (improves(change_of_one(route.cost + before, route))) {
            reverse(r, p, q - 1);
            return true;
        }
        return false;
    }

    __attribute__((noinline)) void reverse(int r, int from, int to) {
        const double before = _routes[r].priced;
        _moves++;
        Cell* s = cells(r);
        for (int i = from, j = to; i < j; i++, j--)
            std::swap(s[i].point, s[j].point);
        refresh(r);
        check_gain(before, _routes[r].priced);
    }

    const Sector& sector(int r, const Polar_Angles& angles) {
        Route_Sector& rs = _sectors[r];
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

    // SWAP* over every two routes whose sectors overlap, skipping a pair
    // when neither route has changed since it was last tried.
    bool swap_star_pass(const Polar_Angles& angles, bool first_pass) {
        bool improved = false;
        for (int r1 = 0; r1 < _slots; r1++) {
            const int last = _sectors[r1].tested;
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

    Route_Points points_of(int r, std::vector<int>& out) const {
        const Cell* s = cells(r);
        const Route& route = _routes[r];
        for (int p = 0; p <= route.size + 1; p++)
            out[p] = s[p].point;
        return Route_Points{out.data(), route.size, route.cost, route.load};
    }

    // The pieces of route r once the customer at p has left it and the one
    // at `from` of route `other` has come in after position `after`.
    int exchanged(int r, int p, int after, int other, int from, Piece* out) const {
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

    bool swap_star(int r1, int r2) {
        const Swap_Star_Move move = _swap_star.best(*_pbm, _rules, points_of(r1, _points_a),
                                                    points_of(r2, _points_b));
        if (!improves(move.change))
            return false;
        Piece one[4], two[4];
        const int count1 = exchanged(r1, move.u, move.v_after, r2, move.v, one);
        const int count2 = exchanged(r2, move.v, move.u_after, r1, move.u, two);
        rewrite(r1, one, count1, r2, two, count2);
        return true;
    }

    // 2-opt* keeping directions: ru up to pu then rv after pv, and rv up to
    // pv then ru after pu. pv may be 0, the depot before rv's first customer.
    __attribute__((always_inline)) bool exchange_tails(int ru, int pu, int rv, int pv) {
        const Cell* s = cells(ru);
        const Cell* t = cells(rv);
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double cost_1 =
            s[pu].cost_to + d(s[pu].point, t[pv + 1].point) + (two.cost - t[pv + 1].cost_to);
        const double cost_2 =
            t[pv].cost_to + d(t[pv].point, s[pu + 1].point) + (one.cost - s[pu + 1].cost_to);
        const long long load_1 = s[pu].load_to + (two.load - t[pv].load_to);
        const long long load_2 = t[pv].load_to + (one.load - s[pu].load_to);
        const double change = change_of_two(cost_1, load_1, cost_2, load_2, one, two);
        if (!improves(change))
            return false;
        rewrite(ru, {{ru, 1, pu, false}, {rv, pv + 1, two.size, false}}, rv,
                {{rv, 1, pv, false}, {ru, pu + 1, one.size, false}});
        return true;
    }

    // 2-opt* joining the heads and the tails: ru up to pu then rv's head
    // backwards, and ru's tail backwards then rv after pv.
    __attribute__((always_inline)) bool exchange_heads(int ru, int pu, int rv, int pv) {
        const Cell* s = cells(ru);
        const Cell* t = cells(rv);
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double cost_1 = s[pu].cost_to + d(s[pu].point, t[pv].point) + t[pv].cost_to;
        const double cost_2 = (one.cost - s[pu + 1].cost_to) + d(s[pu + 1].point, t[pv + 1].point) +
                              (two.cost - t[pv + 1].cost_to);
        const long long load_1 = s[pu].load_to + t[pv].load_to;
        const long long load_2 = (one.load - s[pu].load_to) + (two.load - t[pv].load_to);
        const double change = change_of_two(cost_1, load_1, cost_2, load_2, one, two);
        if (!improves(change))
            return false;
        rewrite(ru, {{ru, 1, pu, false}, {rv, 1, pv, true}}, rv,
                {{ru, pu + 1, one.size, true}, {rv, pv + 1, two.size, false}});
        return true;
    }
};

thread_local Descent scratch;

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    return p;
}

bool ends_token(const char* p) {
    return *p == '\0' || *p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' ||
           (p[0] == '/' && p[1] == '/');
}

// The neighbour count after the probability: nothing, a comment, or a
// positive integer that fits in an int. -1 for anything else. `rest` moves
// past what was read.
int read_neighbours(const char*& rest, int fallback) {
    rest = skip_blanks(rest);
    if (*rest == '\0' || (rest[0] == '/' && rest[1] == '/'))
        return fallback;
    if (*rest < '0' || *rest > '9')
        return -1;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(rest, &end, 10);
    if (errno != 0 || !ends_token(end) || value < 1 || value > INT_MAX)
        return -1;
    rest = end;
    return static_cast<int>(value);
}

// Whether SWAP* is on, from what follows the neighbour count: a number
// there is 0 or 1 (-1 for any other number); anything else is left unread,
// as it always was.
int read_swap_star(const char* rest) {
    rest = skip_blanks(rest);
    if (*rest < '0' || *rest > '9')
        return 0;
    const char* end = rest;
    while (*end >= '0' && *end <= '9')
        end++;
    if (end == rest + 1 && ends_token(end) && (*rest == '0' || *rest == '1'))
        return *rest - '0';
    return -1;
}

} // namespace

Local_Search::Local_Search()
    : Intra_Operator(7), _neighbours(kDefaultNeighbours), _swap_star(false) {
    probability = new float[1]{0.0f};
}

Local_Search::~Local_Search() { delete[] probability; }

void Local_Search::execute(Rarray<Solution*>& sols) const { execute(sols, Penalty_Weights()); }

void Local_Search::execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const {
    each_drawn(sols, [this, &weights](Solution& sol) { improve(sol, weights); });
}

void Local_Search::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    int number = 0, consumed = 0;
    float value = 0.0f;
    std::sscanf(line, " %d %f%n", &number, &value, &consumed);
    const char* rest = line + consumed;
    const int neighbours = read_neighbours(rest, kDefaultNeighbours);
    if (neighbours < 1)
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kNeighboursPositive);
    const int swap_star = read_swap_star(rest);
    if (swap_star < 0)
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kSwapStarFlag);
    _neighbours = neighbours;
    _swap_star = swap_star == 1;
}

void Local_Search::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Local_Search::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// The descent prices every move from the routes' figures; the result is
// then checked against a whole evaluation, so that rounding in those
// figures can never hand back a worse tour.
void Local_Search::improve(Solution& sol) const { improve(sol, Penalty_Weights()); }

void Local_Search::improve(Solution& sol, const Penalty_Weights& weights) const {
    const Problem& pbm = sol.pbm();
    const int n = pbm.nCustomers();
    const int slots = static_cast<int>(sol.dimension()) - n + 1;
    if (n < 1 || slots < 1)
        return;
    const int width = std::min(_neighbours, n - 1);
    neighbour_cache.ensure(pbm, width);
    Descent& descent = scratch;
    descent.size_for(n, slots);
    int* tour = sol.routes().get_first();
    const double before = sol.fitness(weights);
    descent.read(pbm, weights, tour);
    descent.shuffle_order();
    const Polar_Angles* angles = nullptr;
    if (_swap_star) {
        polar_angles.ensure(pbm);
        angles = &polar_angles;
    }
    descent.descend(neighbour_cache, width, angles);
    if (descent.moves() == 0)
        return;
    descent.write(tour);
    if (sol.fitness(weights) < before)
        descent.restore(tour);
}

std::ostream& operator<<(std::ostream& os, const Local_Search& search) {
    return os << static_cast<const Intra_Operator&>(search);
}

} // namespace Varlo
