#ifndef VARLO_REQ_SEARCH_DESCENT_HH
#define VARLO_REQ_SEARCH_DESCENT_HH

#include <initializer_list>
#include <memory>
#include <vector>

#include "Quorra/check.hh"
#include "req/Problem.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"
#include "req/Neighbour_Lists.hh"
#include "req/search/Swap_Star.hh"

namespace Varlo {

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
    void size_for(int n, int slots);

    // The routes of `tour`, a permutation of 1..n + slots - 1.
    void read(const Problem& pbm, const Penalty_Weights& weights, const int* tour);

    // The order in which customers are visited: Fisher-Yates from the last
    // place down, one rand_int(0, i) for each i from n - 1 to 1.
    void shuffle_order();

    // Passes over the customers until one finds no improving move. A pair
    // (u, v) is priced from u's route and v's only, so a pass skips it when
    // neither route has changed since u was last looked at. A trial's
    // deadline ends it early, with every move taken so far kept.
    void descend(const NeighbourLists& lists, int width, const Polar_Angles* angles);

    int moves() const { return _moves; }

    // The routes back into the tour, in their slots, between the separators
    // in their old order.
    void write(int* tour) const;

    // The tour as read() found it.
    void restore(int* tour) const;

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
    std::unique_ptr<Cell[]> _cells;
    std::size_t _cell_count = 0;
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

    Cell* cells(int r) { return _cells.get() + static_cast<std::size_t>(r) * _stride; }
    const Cell* cells(int r) const { return _cells.get() + static_cast<std::size_t>(r) * _stride; }
    double d(int a, int b) const { return _pbm->distance(a, b); }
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
    void commit(int r, const int* customers, int size);

    void refresh(int r);

    // Customers of the pieces, in order, into out; returns how many.
    int assemble(int* out, std::initializer_list<Piece> pieces) const {
        return assemble(out, pieces.begin(), pieces.end());
    }
    int assemble(int* out, const Piece* first, const Piece* last) const;

    __attribute__((noinline)) void rewrite(int r, std::initializer_list<Piece> pieces);

    // Both new routes are assembled from the old ones before either is stored.
    __attribute__((noinline)) void rewrite(int r1, std::initializer_list<Piece> pieces1, int r2,
                                           std::initializer_list<Piece> pieces2);

    __attribute__((noinline)) void rewrite(int r1, const Piece* pieces1, int count1, int r2,
                                           const Piece* pieces2, int count2);

    // A taken move, recomputed from its routes, must have gained what its
    // pricing promised, give or take rounding: a move priced wrong would
    // otherwise let the descent go round in circles.
    static void check_gain(double before, double after) {
        QUORRA_CHECK("Varlo.req", after < before - kImprovement / 2);
    }

    bool try_pair(int u, int v);

    // All empty routes cost the same, so the first one stands for them all.
    // Inside an empty route a pair costs the same either way round, and
    // 2-opt* with it is one move whichever way.
    bool try_empty_route(int u);

    // Moves the len (1 or 2) customers from position pu of route ru, turned
    // round when `reversed`, to just after position pv of route rv.
    // The tries are inlined into try_pair, so that what they share is loaded once.
    __attribute__((always_inline)) bool relocate(int ru, int pu, int len, bool reversed, int rv,
                                                 int pv);

    // Exchanges the lu customers from position pu of route ru with the lv
    // from pv of rv, each segment keeping its direction. Neighbouring
    // segments of one route are left to the relocations, which cover them.
    __attribute__((always_inline)) bool swap(int ru, int pu, int lu, int rv, int pv, int lv);

    // The two reversals inside route r that join the customers at positions
    // p and q: of p + 1..q, and of p..q - 1 (p < q after ordering). The matrix
    // is symmetric, so a reversed stretch costs what it cost before.
    __attribute__((always_inline)) bool two_opt(int r, int pu, int pv);

    __attribute__((noinline)) void reverse(int r, int from, int to);

    const Sector& sector(int r, const Polar_Angles& angles);

    // SWAP* over every two routes whose sectors overlap, skipping a pair
    // when neither route has changed since it was last tried.
    bool swap_star_pass(const Polar_Angles& angles, bool first_pass);

    Route_Points points_of(int r, std::vector<int>& out) const;

    // The pieces of route r once the customer at p has left it and the one
    // at `from` of route `other` has come in after position `after`.
    int exchanged(int r, int p, int after, int other, int from, Piece* out) const;

    bool swap_star(int r1, int r2);

    // 2-opt* keeping directions: ru up to pu then rv after pv, and rv up to
    // pv then ru after pu. pv may be 0, the depot before rv's first customer.
    __attribute__((always_inline)) bool exchange_tails(int ru, int pu, int rv, int pv);

    // 2-opt* joining the heads and the tails: ru up to pu then rv's head
    // backwards, and ru's tail backwards then rv after pv.
    __attribute__((always_inline)) bool exchange_heads(int ru, int pu, int rv, int pv);
};

} // namespace Varlo

#endif
