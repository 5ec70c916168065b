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

namespace Varlo {

const char* const kNeighboursPositive =
    "what follows the probability is a positive number of neighbours or a comment";

namespace {

// Far below any real travel time, above the rounding noise of a fitness near 1e7.
const double kImprovement = 1e-6;
// What one unit of route-time or load excess costs in the fitness.
const double kPenaltyWeight = 1000.0;

// One route's share of what the fitness subtracts: its travel time (every
// leg carries one service time), 1000 per unit of route time above the limit
// (a route's time leaves out the depot's service time) and 1000 per unit of
// load above capacity.
struct Pricing {
    double free_time; // service time plus the route-time limit
    long long capacity;

    // Without branches: whether a tried route breaks a limit is hard to predict.
    double operator()(double cost, long long load) const {
        const double time_excess = std::max(0.0, cost - free_time);
        const long long load_excess = std::max(0LL, load - capacity);
        return cost + kPenaltyWeight * time_excess +
               kPenaltyWeight * static_cast<double>(load_excess);
    }
};

// Each customer's nearest customers, nearest first (ties by number). Built
// once per instance: a call for the same problem reuses them, and a longer
// list is built only when a caller asks for more neighbours than it holds.
// The depot's row of the matrix is kept to tell a different instance that
// happens to live at the same address.
class NeighbourLists {
    const Problem* _owner = nullptr;
    std::vector<double> _depot_row;
    int _width = 0;
    std::vector<int> _near; // row u - 1 holds u's list

public:
    void ensure(const Problem& pbm, int width) {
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
    const int* of(int u) const { return _near.data() + static_cast<std::size_t>(u - 1) * _width; }
};

thread_local NeighbourLists neighbour_cache;

// Positions from..to (inclusive) of one route, forwards or backwards; empty
// when to < from.
struct Piece {
    int route, from, to;
    bool reversed;
};

// The routes of one tour while it descends. Route r keeps its customers at
// positions 1..size of its row, with the depot (point 0) at 0 and size + 1,
// and beside them the travel time and the load from the depot up to each
// position, so that every move is priced from a few look-ups. A taken move
// rewrites the one or two routes it touches and nothing else.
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
        if (_seq.size() < cells) {
            _seq.resize(cells);
            _cost_to.resize(cells);
            _load_to.resize(cells);
        }
        if (_routes.size() < static_cast<std::size_t>(slots)) {
            _routes.resize(static_cast<std::size_t>(slots));
            _separators.resize(static_cast<std::size_t>(slots));
        }
        if (_route_of.size() < points) {
            _route_of.resize(points);
            _pos_of.resize(points);
            _order.resize(points);
            _tested.resize(points);
            _buffer_a.resize(points);
            _buffer_b.resize(points);
        }
        const std::size_t entries = static_cast<std::size_t>(n + slots - 1);
        if (_saved.size() < entries)
            _saved.resize(entries);
    }

    // The routes of `tour`, a permutation of 1..n + slots - 1.
    void read(const Problem& pbm, const int* tour) {
        _pbm = &pbm;
        _demand = pbm.demands();
        _price = Pricing{pbm.service_time() + pbm.maxRouteTime(),
                         static_cast<long long>(pbm.capacity())};
        _moves = 0;
        _emptied_at = -1;
        const int m = _n + _slots - 1;
        std::copy(tour, tour + m, _saved.begin());
        int r = 0, size = 0;
        for (int i = 0; i < m; i++) {
            const int v = tour[i];
            if (v >= 1 && v <= _n) {
                _buffer_a[size++] = v;
            } else {
                _separators[r] = v;
                commit(r++, _buffer_a.data(), size);
                size = 0;
            }
        }
        commit(r, _buffer_a.data(), size);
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
    void descend(const NeighbourLists& lists, int width) {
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
                    const int changed =
                        std::max(_routes[_route_of[u]].modified, _routes[_route_of[v]].modified);
                    if ((first_pass || changed > last) && try_pair(u, v))
                        improved = true;
                }
                const bool fresh =
                    first_pass || _routes[_route_of[u]].modified > last || _emptied_at > last;
                if (fresh && try_empty_route(u))
                    improved = true;
            }
            first_pass = false;
        }
    }

    int moves() const { return _moves; }

    // The routes back into the tour, in their slots, between the separators
    // in their old order.
    void write(int* tour) const {
        int p = 0;
        for (int r = 0; r < _slots; r++) {
            const int* s = seq(r);
            for (int i = 1; i <= _routes[r].size; i++)
                tour[p++] = s[i];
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
    Pricing _price{0.0, 0};
    int _n = 0, _slots = 0, _stride = 0;
    std::vector<int> _seq;
    std::vector<double> _cost_to;
    std::vector<long long> _load_to;
    std::vector<Route> _routes;
    std::vector<int> _separators;
    std::vector<int> _route_of, _pos_of; // by customer
    std::vector<int> _order, _tested;    // _tested[u]: move count when u was last looked at
    std::vector<int> _buffer_a, _buffer_b;
    std::vector<int> _saved;
    int _moves = 0;
    int _emptied_at = -1; // the move that last emptied a route

    int* seq(int r) { return _seq.data() + static_cast<std::size_t>(r) * _stride; }
    const int* seq(int r) const { return _seq.data() + static_cast<std::size_t>(r) * _stride; }
    const double* cost_to(int r) const {
        return _cost_to.data() + static_cast<std::size_t>(r) * _stride;
    }
    const long long* load_to(int r) const {
        return _load_to.data() + static_cast<std::size_t>(r) * _stride;
    }
    double d(int a, int b) const { return _pbm->distance_row(a)[b]; }
    static bool improves(double change) { return change < -kImprovement; }

    // Route r becomes the `size` customers of `customers`; its figures are
    // recomputed and it is stamped with the current move.
    void commit(int r, const int* customers, int size) {
        int* s = seq(r);
        s[0] = 0;
        std::copy(customers, customers + size, s + 1);
        s[size + 1] = 0;
        _routes[r].size = size;
        refresh(r);
    }

    void refresh(int r) {
        const int* s = seq(r);
        double* c = _cost_to.data() + static_cast<std::size_t>(r) * _stride;
        long long* l = _load_to.data() + static_cast<std::size_t>(r) * _stride;
        Route& route = _routes[r];
        const int size = route.size;
        c[0] = 0.0;
        l[0] = 0;
        for (int p = 1; p <= size; p++) {
            const int v = s[p];
            c[p] = c[p - 1] + d(s[p - 1], v);
            l[p] = l[p - 1] + _demand[v];
            _route_of[v] = r;
            _pos_of[v] = p;
        }
        c[size + 1] = c[size] + d(s[size], 0);
        l[size + 1] = l[size];
        route.cost = c[size + 1];
        route.load = l[size + 1];
        route.priced = _price(route.cost, route.load);
        route.modified = _moves;
        if (size == 0)
            _emptied_at = _moves;
    }

    // Customers of the pieces, in order, into out; returns how many.
    int assemble(int* out, std::initializer_list<Piece> pieces) const {
        int size = 0;
        for (const Piece& piece : pieces) {
            const int* s = seq(piece.route);
            if (piece.reversed)
                for (int p = piece.to; p >= piece.from; p--)
                    out[size++] = s[p];
            else
                for (int p = piece.from; p <= piece.to; p++)
                    out[size++] = s[p];
        }
        return size;
    }

    void rewrite(int r, std::initializer_list<Piece> pieces) {
        const double before = _routes[r].priced;
        _moves++;
        commit(r, _buffer_a.data(), assemble(_buffer_a.data(), pieces));
        check_gain(before, _routes[r].priced);
    }

    // Both new routes are assembled from the old ones before either is stored.
    void rewrite(int r1, std::initializer_list<Piece> pieces1, int r2,
                 std::initializer_list<Piece> pieces2) {
        const double before = _routes[r1].priced + _routes[r2].priced;
        _moves++;
        const int size1 = assemble(_buffer_a.data(), pieces1);
        const int size2 = assemble(_buffer_b.data(), pieces2);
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
        const int ru = _route_of[u], pu = _pos_of[u];
        const int rv = _route_of[v], pv = _pos_of[v];
        const bool pair_u = seq(ru)[pu + 1] != 0;
        const bool pair_v = seq(rv)[pv + 1] != 0;
        if (relocate(ru, pu, 1, false, rv, pv))
            return true;
        if (pair_u && (relocate(ru, pu, 2, false, rv, pv) || relocate(ru, pu, 2, true, rv, pv)))
            return true;
        if (swap(ru, pu, 1, rv, pv, 1) || (pair_u && swap(ru, pu, 2, rv, pv, 1)) ||
            (pair_u && pair_v && swap(ru, pu, 2, rv, pv, 2)))
            return true;
        if (ru == rv ? two_opt(ru, pu, pv)
                     : exchange_tails(ru, pu, rv, pv) || exchange_heads(ru, pu, rv, pv))
            return true;
        if (pv != 1)
            return false;
        // v opens its route: the same insertions and cuts at the depot before it.
        if (relocate(ru, pu, 1, false, rv, 0))
            return true;
        if (pair_u && (relocate(ru, pu, 2, false, rv, 0) || relocate(ru, pu, 2, true, rv, 0)))
            return true;
        return ru != rv && (exchange_tails(ru, pu, rv, 0) || exchange_heads(ru, pu, rv, 0));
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
        const int ru = _route_of[u], pu = _pos_of[u];
        const bool pair_u = seq(ru)[pu + 1] != 0;
        return relocate(ru, pu, 1, false, e, 0) || (pair_u && relocate(ru, pu, 2, false, e, 0)) ||
               exchange_tails(ru, pu, e, 0);
    }

    // Moves the len (1 or 2) customers from position pu of route ru, turned
    // round when `reversed`, to just after position pv of route rv.
    bool relocate(int ru, int pu, int len, bool reversed, int rv, int pv) {
        const int* s = seq(ru);
        const int a = s[pu - 1], first = s[pu], last = s[pu + len - 1], b = s[pu + len];
        const int head = reversed ? last : first, tail = reversed ? first : last;
        const Route& from = _routes[ru];
        const double cut = d(a, b) - d(a, first) - d(last, b);
        double change;
        if (ru == rv) {
            if (pv >= pu && pv < pu + len)
                return false; // inside the segment
            if (pv == pu - 1 && !reversed)
                return false; // where it is
            // Turned round in place, the segment's neighbours are a and b.
            const int before = s[pv], after = pv == pu - 1 ? b : s[pv + 1];
            const double put = d(before, head) + d(tail, after) - d(before, after);
            change = _price(from.cost + cut + put, from.load) - from.priced;
        } else {
            const int* t = seq(rv);
            const int before = t[pv], after = t[pv + 1];
            const Route& to = _routes[rv];
            const double inner = len == 2 ? d(first, last) : 0.0;
            const long long load = load_to(ru)[pu + len - 1] - load_to(ru)[pu - 1];
            const double put = d(before, head) + inner + d(tail, after) - d(before, after);
            change = _price(from.cost + cut - inner, from.load - load) +
                     _price(to.cost + put, to.load + load) - from.priced - to.priced;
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
    bool swap(int ru, int pu, int lu, int rv, int pv, int lv) {
        const int* s = seq(ru);
        const int* t = seq(rv);
        const int a = s[pu - 1], u1 = s[pu], u2 = s[pu + lu - 1], b = s[pu + lu];
        const int c = t[pv - 1], v1 = t[pv], v2 = t[pv + lv - 1], e = t[pv + lv];
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double out_u = d(a, v1) + d(v2, b) - d(a, u1) - d(u2, b);
        const double out_v = d(c, u1) + d(u2, e) - d(c, v1) - d(v2, e);
        double change;
        if (ru == rv) {
            if (!(pv + lv < pu || pu + lu < pv))
                return false;
            change = _price(one.cost + out_u + out_v, one.load) - one.priced;
        } else {
            const double inner_u = lu == 2 ? d(u1, u2) : 0.0;
            const double inner_v = lv == 2 ? d(v1, v2) : 0.0;
            const long long load_u = load_to(ru)[pu + lu - 1] - load_to(ru)[pu - 1];
            const long long load_v = load_to(rv)[pv + lv - 1] - load_to(rv)[pv - 1];
            change = _price(one.cost + out_u + inner_v - inner_u, one.load + load_v - load_u) +
                     _price(two.cost + out_v + inner_u - inner_v, two.load + load_u - load_v) -
                     one.priced - two.priced;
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
    bool two_opt(int r, int pu, int pv) {
        const int p = std::min(pu, pv), q = std::max(pu, pv);
        if (q < p + 2)
            return false;
        const int* s = seq(r);
        const Route& route = _routes[r];
        const double after =
            d(s[p], s[q]) + d(s[p + 1], s[q + 1]) - d(s[p], s[p + 1]) - d(s[q], s[q + 1]);
        if (improves(_price(route.cost + after, route.load) - route.priced)) {
            reverse(r, p + 1, q);
            return true;
        }
        const double before =
            d(s[p - 1], s[q - 1]) + d(s[p], s[q]) - d(s[p - 1], s[p]) - d(s[q - 1], s[q]);
        if (improves(_price(route.cost + before, route.load) - route.priced)) {
            reverse(r, p, q - 1);
            return true;
        }
        return false;
    }

    void reverse(int r, int from, int to) {
        const double before = _routes[r].priced;
        _moves++;
        std::reverse(seq(r) + from, seq(r) + to + 1);
        refresh(r);
        check_gain(before, _routes[r].priced);
    }

    // 2-opt* keeping directions: ru up to pu then rv after pv, and rv up to
    // pv then ru after pu. pv may be 0, the depot before rv's first customer.
    bool exchange_tails(int ru, int pu, int rv, int pv) {
        const int* s = seq(ru);
        const int* t = seq(rv);
        const double* cu = cost_to(ru);
        const double* cv = cost_to(rv);
        const long long* lu = load_to(ru);
        const long long* lv = load_to(rv);
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double cost_1 = cu[pu] + d(s[pu], t[pv + 1]) + (two.cost - cv[pv + 1]);
        const double cost_2 = cv[pv] + d(t[pv], s[pu + 1]) + (one.cost - cu[pu + 1]);
        const long long load_1 = lu[pu] + (two.load - lv[pv]);
        const long long load_2 = lv[pv] + (one.load - lu[pu]);
        const double change =
            _price(cost_1, load_1) + _price(cost_2, load_2) - one.priced - two.priced;
        if (!improves(change))
            return false;
        rewrite(ru, {{ru, 1, pu, false}, {rv, pv + 1, two.size, false}}, rv,
                {{rv, 1, pv, false}, {ru, pu + 1, one.size, false}});
        return true;
    }

    // 2-opt* joining the heads and the tails: ru up to pu then rv's head
    // backwards, and ru's tail backwards then rv after pv.
    bool exchange_heads(int ru, int pu, int rv, int pv) {
        const int* s = seq(ru);
        const int* t = seq(rv);
        const double* cu = cost_to(ru);
        const double* cv = cost_to(rv);
        const long long* lu = load_to(ru);
        const long long* lv = load_to(rv);
        const Route& one = _routes[ru];
        const Route& two = _routes[rv];
        const double cost_1 = cu[pu] + d(s[pu], t[pv]) + cv[pv];
        const double cost_2 =
            (one.cost - cu[pu + 1]) + d(s[pu + 1], t[pv + 1]) + (two.cost - cv[pv + 1]);
        const long long load_1 = lu[pu] + lv[pv];
        const long long load_2 = (one.load - lu[pu]) + (two.load - lv[pv]);
        const double change =
            _price(cost_1, load_1) + _price(cost_2, load_2) - one.priced - two.priced;
        if (!improves(change))
            return false;
        rewrite(ru, {{ru, 1, pu, false}, {rv, 1, pv, true}}, rv,
                {{ru, pu + 1, one.size, true}, {rv, pv + 1, two.size, false}});
        return true;
    }
};

thread_local Descent scratch;

// The neighbour count after the probability: nothing, a comment, or a
// positive integer that fits in an int. -1 for anything else.
int read_neighbours(const char* rest, int fallback) {
    while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n')
        rest++;
    if (*rest == '\0' || (rest[0] == '/' && rest[1] == '/'))
        return fallback;
    if (*rest < '0' || *rest > '9')
        return -1;
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(rest, &end, 10);
    const bool ends = *end == '\0' || *end == ' ' || *end == '\t' || *end == '\r' || *end == '\n' ||
                      (end[0] == '/' && end[1] == '/');
    if (errno != 0 || !ends || value < 1 || value > INT_MAX)
        return -1;
    return static_cast<int>(value);
}

} // namespace

Local_Search::Local_Search() : Intra_Operator(7), _neighbours(kDefaultNeighbours) {
    probability = new float[1]{0.0f};
}

Local_Search::~Local_Search() { delete[] probability; }

void Local_Search::execute(Rarray<Solution*>& sols) const {
    for (int i = 0; i < sols.size(); i++)
        if (rand01() <= probability[0])
            improve(*sols[i]);
}

void Local_Search::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    int number = 0, consumed = 0;
    float value = 0.0f;
    std::sscanf(line, " %d %f%n", &number, &value, &consumed);
    const int neighbours = read_neighbours(line + consumed, kDefaultNeighbours);
    if (neighbours < 1)
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kNeighboursPositive);
    _neighbours = neighbours;
}

void Local_Search::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Local_Search::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// The descent prices every move from the routes' figures; the result is
// then checked against a whole evaluation, so that rounding in those
// figures can never hand back a worse tour.
void Local_Search::improve(Solution& sol) const {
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
    const double before = sol.fitness();
    descent.read(pbm, tour);
    descent.shuffle_order();
    descent.descend(neighbour_cache, width);
    if (descent.moves() == 0)
        return;
    descent.write(tour);
    if (sol.fitness() < before)
        descent.restore(tour);
}

std::ostream& operator<<(std::ostream& os, const Local_Search& search) {
    return os << static_cast<const Intra_Operator&>(search);
}

} // namespace Varlo
