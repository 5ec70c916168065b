#include "req/Mutation.hh"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Quorra/fatal.hh"
#include "Quorra/random.hh"
#include "pro/Direction.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

namespace {

// The tour being climbed, seen route by route, so that a tried reversal can
// be priced from a few entries. Position arrays run from -1 to m (m is the
// tour's length): the depot stands before the first entry and after the last.
// Route arrays are indexed by the position that closes the route: its
// separator's, or m for the final route.
struct Climb {
    std::vector<int> point_block;      // the customer at p, 0 for a separator
    std::vector<double> leg_block;     // travel time from p's point to p + 1's (-1 to m-1)
    std::vector<double> prefix_block;  // from the depot to p's customer, in its route
    std::vector<double> suffix_block;  // from p's customer to the depot, return included
    std::vector<long long> load_block; // load of p's route up to p
    // The figures of the route that holds position p + 1 (or that p + 1 closes):
    std::vector<long long> after_load_block; // its load after p (-1 to m-1)
    std::vector<double> after_route_block;   // its travel time plus penalties
    std::vector<int> next_separator;         // first separator at or after p, m when none
    std::vector<int> separators;             // their positions, increasing
    int nb_separators = 0;
    std::vector<double> route_cost; // travel time, return leg included
    std::vector<long long> route_load;
    std::vector<double> route_penalty;

    int* point = nullptr;
    double* leg = nullptr;
    double* prefix = nullptr;
    double* suffix = nullptr;
    long long* load = nullptr;
    long long* after_load = nullptr;
    double* after_route = nullptr;

    // Storage for a tour of m entries; allocates only when m grows.
    void size_for(int m) {
        const std::size_t positions = static_cast<std::size_t>(m) + 2;
        if (point_block.size() < positions) {
            point_block.resize(positions);
            leg_block.resize(positions);
            prefix_block.resize(positions);
            suffix_block.resize(positions);
            load_block.resize(positions);
            after_load_block.resize(positions);
            after_route_block.resize(positions);
            next_separator.resize(positions);
            separators.resize(positions);
            route_cost.resize(positions);
            route_load.resize(positions);
            route_penalty.resize(positions);
        }
        point = point_block.data() + 1;
        leg = leg_block.data() + 1;
        prefix = prefix_block.data() + 1;
        suffix = suffix_block.data() + 1;
        load = load_block.data() + 1;
        after_load = after_load_block.data() + 1;
        after_route = after_route_block.data() + 1;
    }
};

thread_local Climb scratch;

// A draw x / 2^48 is below Mutation::prob exactly when x is below this.
constexpr std::uint64_t kTryLimit = static_cast<std::uint64_t>(Mutation::prob * 0x1p48);
static_assert(static_cast<double>(kTryLimit) == Mutation::prob * 0x1p48,
              "the chance of a try must be a multiple of 2^-48");

// Fills the arrays of `w` for the routes of the tour t (m entries) that lie
// in from..to: `from` starts a route (0 or just after a separator) and `to`
// closes one (a separator's position, or m). Needs the points and legs from
// from - 1 to to - 1; outside the span nothing changes.
void survey(Climb& w, const int* t, int m, int from, int to, const Problem& pbm,
            const Route_Cost& rules) {
    const int n = pbm.nCustomers();
    const int* demand = pbm.demands();
    const double* leg = w.leg;

    double cost = 0.0;
    long long load = 0;
    auto close_route = [&](int at) {
        const double c = cost + leg[at - 1];
        w.route_cost[at] = c;
        w.route_load[at] = load;
        w.route_penalty[at] = rules.penalty(c, load);
        cost = 0.0;
        load = 0;
    };
    for (int p = from; p < to; p++) {
        const int v = t[p];
        if (is_customer(v, n)) {
            cost += leg[p - 1];
            load += demand[v];
            w.point[p] = v;
            w.prefix[p] = cost;
            w.load[p] = load;
        } else {
            w.point[p] = 0;
            w.prefix[p] = 0.0;
            w.load[p] = 0;
            close_route(p);
        }
    }
    if (to < m) {
        w.point[to] = 0;
        w.prefix[to] = 0.0;
        w.load[to] = 0;
    }
    close_route(to);

    int next = to;
    w.next_separator[to] = to;
    w.suffix[to] = 0.0;
    for (int p = to - 1; p >= from - 1; p--) {
        // `next` closes the route that holds p + 1.
        w.after_load[p] = w.route_load[next] - w.load[p];
        w.after_route[p] = w.route_cost[next] + w.route_penalty[next];
        if (p < from)
            break;
        if (w.point[p] == 0) {
            next = p;
            w.suffix[p] = 0.0;
        } else {
            w.suffix[p] = w.route_cost[next] - w.prefix[p];
        }
        w.next_separator[p] = next;
    }
}

// Every array of `w` for the whole tour t of m entries.
void survey_all(Climb& w, const int* t, int m, const Problem& pbm, const Route_Cost& rules) {
    const int n = pbm.nCustomers();
    w.point[-1] = w.point[m] = 0;
    w.prefix[-1] = w.prefix[m] = 0.0;
    w.load[-1] = w.load[m] = 0;
    w.nb_separators = 0;
    for (int p = 0; p < m; p++) {
        const bool customer = is_customer(t[p], n);
        w.point[p] = customer ? t[p] : 0;
        if (!customer)
            w.separators[w.nb_separators++] = p;
    }
    for (int p = -1; p < m; p++)
        w.leg[p] = pbm.distance(w.point[p], w.point[p + 1]);
    survey(w, t, m, 0, m, pbm, rules);
}

// Reverses positions i..j of the tour t and brings `w` up to date: only the
// routes from i's to j's change their figures. The legs inside the segment
// are the old ones in reverse order (the matrix is symmetric); only the two
// at its ends are new.
void reverse(Climb& w, int* t, int m, int i, int j, const Problem& pbm, const Route_Cost& rules) {
    // The separators inside the segment, separators[first..last-1], take the
    // mirrored positions in reverse order.
    int* sep = w.separators.data();
    int first = 0;
    while (first < w.nb_separators && sep[first] < i)
        first++;
    int last = first;
    while (last < w.nb_separators && sep[last] <= j)
        last++;
    const int from = first > 0 ? sep[first - 1] + 1 : 0;
    const int to = last < w.nb_separators ? sep[last] : m;
    for (int a = first, b = last - 1; a <= b; a++, b--) {
        const int mirrored_a = i + j - sep[a];
        sep[a] = i + j - sep[b];
        sep[b] = mirrored_a;
    }

    const int new_at_i = w.point[j], new_at_j = w.point[i];
    for (int a = i, b = j; a < b; a++, b--) {
        const int v = t[a];
        t[a] = t[b];
        t[b] = v;
    }
    for (int a = i, b = j - 1; a < b; a++, b--) {
        const double l = w.leg[a];
        w.leg[a] = w.leg[b];
        w.leg[b] = l;
    }
    w.leg[i - 1] = pbm.distance(w.point[i - 1], new_at_i);
    w.leg[j] = pbm.distance(new_at_j, w.point[j + 1]);
    survey(w, t, m, from, to, pbm, rules);
}

// The fitness from the routes' figures: what Solution::fitness() gives, up
// to the order in which the same terms are added.
double fitness_of_routes(const Climb& w, int m) {
    double total = 0.0;
    for (int k = 0; k < w.nb_separators; k++) {
        const int at = w.separators[k];
        total += w.route_cost[at] + w.route_penalty[at];
    }
    total += w.route_cost[m] + w.route_penalty[m];
    return kFitnessBase - total;
}

} // namespace

Mutation::Mutation() : Intra_Operator(1) { probability = new float[1]{0.0f}; }

Mutation::~Mutation() { delete[] probability; }

void Mutation::execute(Rarray<Solution*>& sols) const {
    each_drawn(sols, [this](Solution& sol) { mutate(sol); });
}

void Mutation::setup(char* line) { setup_probability(line, __PRETTY_FUNCTION__); }

void Mutation::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Mutation::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// The matrix is symmetric, so reversing positions i..j keeps the cost, load
// and time of every route lying wholly inside the segment; only the route
// that holds position i and the one that holds position j change. Each try
// is therefore priced from the two old routes and the two new ones, in
// constant time. After a kept reversal the figures of the changed routes are
// recomputed from the tour and the fitness is summed afresh from all routes,
// so no rounding accumulates from try to try: both the fitness and a try's
// estimate differ from a whole evaluation by rounding only, far below the
// 1e-6 that an improvement must exceed.
void Mutation::mutate(Solution& sol) const {
    const Problem& pbm = sol.pbm();
    const int m = static_cast<int>(sol.dimension());
    int* t = sol.routes().get_first();
    const Direction d = pbm.direction();
    const Route_Cost rules(pbm);

    Climb& w = scratch;
    w.size_for(m);
    const int* point = w.point;
    const double* leg = w.leg;
    const double* prefix = w.prefix;
    const double* suffix = w.suffix;
    const long long* load = w.load;
    const long long* after_load = w.after_load;
    const double* after_route = w.after_route;
    const int* next_separator = w.next_separator.data();
    const double* route_cost = w.route_cost.data();
    const long long* route_load = w.route_load.data();
    const double* route_penalty = w.route_penalty.data();

    survey_all(w, t, m, pbm, rules);
    double fit = fitness_of_routes(w, m);
    Rand01Batch draws;

    for (int i = 0; i < m; i++) {
        // What the tries of this i share; refreshed after a kept reversal.
        // i's route closes at f; a is the point before i.
        int f = 0;
        int a_point = 0, ti_point = 0;
        double cost_to_a = 0.0, a_to_ti = 0.0, from_ti = 0.0, old_route_i = 0.0;
        long long load_to_a = 0, load_from_ti = 0;
        auto look_at_i = [&]() {
            f = next_separator[i];
            a_point = point[i - 1];
            ti_point = point[i];
            cost_to_a = prefix[i - 1];
            load_to_a = load[i - 1];
            a_to_ti = leg[i - 1];
            from_ti = suffix[i];
            load_from_ti = route_load[f] - load_to_a;
            old_route_i = route_cost[f] + route_penalty[f];
        };
        look_at_i();

        // The draws of 64 pairs at a time, then the tries among them in order.
        for (int base = i + 1; base < m; base += 64) {
            const int count = m - base < 64 ? m - base : 64;
            std::uint64_t tried = draws.below(count, kTryLimit);
            while (tried != 0) {
                const int j = base + __builtin_ctzll(tried);
                tried &= tried - 1;
                const int tj = point[j];
                const int b = point[j + 1]; // the point after j, 0 at a route's end
                const double a_to_tj = pbm.distance(a_point, tj);
                const double ti_to_b = pbm.distance(ti_point, b);
                double change; // of travel time plus penalties
                if (j < f) {
                    // i..j inside one route: only its two end legs change.
                    const double legs = a_to_tj + ti_to_b - a_to_ti - leg[j];
                    // As below: a route without penalty cannot gain one back.
                    if (d == maximize && route_penalty[f] == 0.0 &&
                        !better_by(d, fit - legs, fit, kImprovement))
                        continue;
                    const double cost = route_cost[f] + legs;
                    change = legs + rules.penalty(cost, route_load[f]) - route_penalty[f];
                } else {
                    // A separator inside i..j. One new route is i's route up to
                    // a, then j's route from j back to its start, reversed; the
                    // other is i's route from its end back to i, reversed, then
                    // j's route after j. A reversed part costs what it costs
                    // forwards: prefix[j] (0 when j is a separator) and from_ti.
                    const double cost_1 = cost_to_a + a_to_tj + prefix[j];
                    const double cost_2 = from_ti + ti_to_b + suffix[j + 1];
                    const double replaced = old_route_i + after_route[j];
                    // Penalties are never negative and rounding is monotonic,
                    // so the change below is at least this one: when the
                    // travel time alone does not improve enough, nothing does.
                    if (d == maximize &&
                        !better_by(d, fit - (cost_1 + cost_2 - replaced), fit, kImprovement))
                        continue;
                    const long long load_1 = load_to_a + load[j];
                    const long long load_2 = load_from_ti + after_load[j];
                    change = cost_1 + rules.penalty(cost_1, load_1) + cost_2 +
                             rules.penalty(cost_2, load_2) - replaced;
                }
                const double fit_a = fit - change;
                if (better_by(d, fit_a, fit, kImprovement)) {
                    reverse(w, t, m, i, j, pbm, rules);
                    fit = fitness_of_routes(w, m);
                    look_at_i();
                }
            }
        }
    }
}

std::ostream& operator<<(std::ostream& os, const Mutation& mutation) {
    return os << static_cast<const Intra_Operator&>(mutation);
}

} // namespace Varlo
