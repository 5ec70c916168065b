#include "req/Route_Split.hh"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Quorra/check.hh"
#include "Quorra/deadline.hh"
#include "pro/Direction.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

namespace {

const double kUnreachable = std::numeric_limits<double>::infinity();

// The customers of a tour in their order, customer[1..n], with the figures
// that price any run customer[i+1..j] as one route in constant time: its
// travel time is start_term[i] + end_term[j], its load load[j] - load[i].
struct Sequence {
    std::vector<int> customer;
    std::vector<int> separator;
    std::vector<double> load;       // demand of customer[1..k], exact in a double
    std::vector<double> start_term; // from the depot to customer[i+1], less the legs before it
    std::vector<double> end_term;   // the legs up to customer[j], and back to the depot
    int n = 0;
    int nb_separators = 0;
    bool monotone = true; // no negative demand or service time (see relax)
    // Whether every two customers in a row obey the triangle inequality
    // through the depot, so that start_term falls and end_term rises.
    bool through_depot = true;
    double longest_route = 0.0; // the largest start_term[i] + end_term[j], i < j

    void size_for(int m) {
        const std::size_t entries = static_cast<std::size_t>(m) + 2;
        if (customer.size() < entries) {
            customer.resize(entries);
            separator.resize(entries);
            load.resize(entries);
            start_term.resize(entries);
            end_term.resize(entries);
        }
    }

    void read(const int* tour, int m, const Problem& pbm) {
        n = 0;
        nb_separators = 0;
        monotone = pbm.service_time() >= 0;
        through_depot = true;
        longest_route = -kUnreachable;
        double longest_start = -kUnreachable;
        load[0] = 0.0;
        double path = 0.0;                // legs from customer[1] to customer[n]
        double out_u = 0.0, back_u = 0.0; // from the depot to customer[n], and back
        walk_routes(
            pbm, tour, static_cast<unsigned int>(m),
            [&](int v) {
                const double out_v = pbm.distance(0, v), back_v = pbm.distance(v, 0);
                if (n > 0) {
                    const double leg = pbm.distance(customer[n], v);
                    path += leg;
                    through_depot = through_depot && obeys_triangle(out_v, out_u, leg) &&
                                    obeys_triangle(back_u, leg, back_v);
                }
                out_u = out_v;
                back_u = back_v;
                customer[++n] = v;
                load[n] = load[n - 1] + pbm.demand(v);
                monotone = monotone && pbm.demand(v) >= 0;
                start_term[n - 1] = out_v - path;
                end_term[n] = path + back_v;
                longest_start = std::max(longest_start, start_term[n - 1]);
                longest_route = std::max(longest_route, longest_start + end_term[n]);
            },
            [&](int at) {
                if (at < m)
                    separator[nb_separators++] = tour[at];
                return true;
            });
    }

    // A side no longer than the other two, give or take the rounding of
    // their sum: a matrix of rounded distances breaks it by whole units.
    static bool obeys_triangle(double side, double one, double two) {
        const double sum = one + two;
        return side <= sum + 1e-9 * std::fabs(sum);
    }
};

// max(x, 0) without a branch (whether a route breaks a limit is hard to
// predict), and exactly: x + |x| is 2x or 0, and halving it rounds nothing.
double positive_part(double x) { return 0.5 * (x + std::fabs(x)); }

// A route's price as the fitness counts it, less what an empty route costs:
// every plan has K routes, used or not, so only the difference matters.
struct Pricing {
    const Sequence& q;
    Route_Cost rules;
    double free_time; // the depot's service time plus the route-time limit
    double capacity;
    double empty_route;

    Pricing(const Sequence& sequence, const Problem& pbm, const Penalty_Weights& weights)
        : q(sequence), rules(pbm, weights), free_time(rules.service() + rules.max_time()),
          capacity(static_cast<double>(rules.capacity())),
          empty_route(price(pbm.distance(0, 0), 0.0)) {}

    // Loads are sums of integer demands, exact in a double.
    double price(double cost, double load) const {
        return rules.price(cost, static_cast<long long>(load));
    }

    // customer[i+1..j] as one route.
    double operator()(int i, int j) const {
        return price(q.start_term[i] + q.end_term[j], q.load[j] - q.load[i]) - empty_route;
    }
};

// A start i of the last route with what its price shares over every end j:
// from[i] + price(i, j) = at(j) + end_term[j], the route's price rearranged
// (equal up to rounding; the split's result is checked against the fitness).
struct Candidate {
    int i;
    int start; // the first end from which it is the best of those queued
    double base, time_from, load_from;

    Candidate() = default;
    Candidate(int at_i, double from_i, const Pricing& p)
        : i(at_i), start(at_i + 1), base(from_i + p.q.start_term[at_i] - p.empty_route),
          time_from(p.q.start_term[at_i] - p.free_time), load_from(p.q.load[at_i] + p.capacity) {}

    double at(double end_term, double load, const Penalty_Weights& w) const {
        return base + end_term + w.time * positive_part(time_from + end_term) +
               w.load * positive_part(load - load_from);
    }
};

struct Scratch {
    Sequence sequence;
    std::vector<double> value;      // best price of customer[1..j] in k routes, rows k = 0..K
    std::vector<int> predecessor;   // where the last of those routes starts, rows likewise
    std::vector<int> ends;          // the chosen routes' last customers
    std::vector<int> original_tour; // for a split that rounding would make worse
    std::vector<Candidate> queue;   // the starts worth keeping, in increasing order

    void size_for(int m, int rows) {
        sequence.size_for(m);
        const std::size_t points = static_cast<std::size_t>(m) + 2;
        const std::size_t table = points * static_cast<std::size_t>(rows);
        if (value.size() < table) {
            value.resize(table);
            predecessor.resize(table);
        }
        if (ends.size() < points) {
            ends.resize(points);
            original_tour.resize(points);
            queue.resize(points);
        }
    }
};

thread_local Scratch scratch;

// to[j] = min over i in first..j-1 of from[i] + price(i, j), for j in
// first+1..n, and at[j] the i that gives it. When from and to are one row,
// from[j] is read only after to[j] is set. Every start is tried: O(n^2).
void relax_plain(const double* from, double* to, int* at, int first, int n, const Pricing& price) {
    for (int j = first + 1; j <= n; j++) {
        double best = kUnreachable;
        int best_i = first;
        for (int i = first; i < j; i++) {
            const double v = from[i] + price(i, j);
            if (v <= best) {
                best = v;
                best_i = i;
            }
        }
        to[j] = best;
        at[j] = best_i;
    }
}

// The same result when no demand is negative and the route-time penalty
// is either nowhere due or a function of a term rising in j plus a term
// falling in i (end_term and start_term, when the legs obey the triangle
// inequality through the depot). The price of a route customer[i+1..j] is
// then a separable travel part plus convex penalties of (load prefix at j -
// at i) and of that sum: price(i, j) + price(i', j') <= price(i, j') +
// price(i', j) for i < i' < j < j'. A later start that is as good as an
// earlier one at some end then stays as good at every later end, so the
// starts worth keeping form a queue, each best on an interval of ends found
// by bisection: O(n log n).
void relax_monotone(const double* from, double* to, int* at, int first, int n, const Pricing& price,
                    Candidate* queue) {
    const double* end_term = price.q.end_term.data();
    const double* load = price.q.load.data();
    const Penalty_Weights& w = price.rules.weights();
    int head = 0, tail = 0;
    auto as_good = [&](const Candidate& earlier, const Candidate& later, int j) {
        return later.at(end_term[j], load[j], w) <= earlier.at(end_term[j], load[j], w);
    };
    auto add = [&](const Candidate& x) {
        while (tail > head) {
            const Candidate& c = queue[tail - 1];
            const int s = std::max(c.start, x.start);
            if (as_good(c, x, s)) {
                tail--;
                continue;
            }
            int lo = s + 1, hi = n + 1;
            while (lo < hi) {
                const int mid = lo + (hi - lo) / 2;
                if (as_good(c, x, mid))
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (lo <= n) {
                queue[tail] = x;
                queue[tail++].start = lo;
            }
            return;
        }
        queue[tail++] = x;
    };
    for (int j = first + 1; j <= n; j++) {
        add(Candidate(j - 1, from[j - 1], price));
        while (tail - head >= 2 && queue[head + 1].start <= j)
            head++;
        const Candidate& best = queue[head];
        to[j] = best.at(end_term[j], load[j], w);
        at[j] = best.i;
    }
}

void relax(const double* from, double* to, int* at, int first, int n, bool fast,
           const Pricing& price, Candidate* queue) {
    if (fast)
        relax_monotone(from, to, at, first, n, price, queue);
    else
        relax_plain(from, to, at, first, n, price);
}

// Whether relax_monotone finds what relax_plain finds on this tour. Negative
// service times keep to the plain pass as they always have.
bool fast_pass_exact(const Sequence& q, const Pricing& price) {
    return q.monotone && (q.through_depot || q.longest_route <= price.free_time);
}

// The routes of the best plan in any number of routes: their ends, last
// first, in scratch.ends; returns how many.
int split_unlimited(Scratch& w, const Pricing& price) {
    const int n = w.sequence.n;
    double* value = w.value.data();
    int* at = w.predecessor.data();
    value[0] = 0.0;
    relax(value, value, at, 0, n, fast_pass_exact(w.sequence, price), price, w.queue.data());
    int routes = 0;
    for (int j = n; j > 0; j = at[j])
        w.ends[routes++] = j;
    return routes;
}

// The same with at most `slots` routes, row by row: row k holds the best
// prices in exactly k routes.
int split_limited(Scratch& w, const Pricing& price, int slots) {
    const int n = w.sequence.n;
    const std::size_t row = static_cast<std::size_t>(n) + 1;
    const int rows = std::min(slots, n);
    double* value = w.value.data();
    int* at = w.predecessor.data();
    value[0] = 0.0;
    for (int j = 1; j <= n; j++)
        value[j] = kUnreachable;
    int best_k = 1;
    const bool fast = fast_pass_exact(w.sequence, price);
    // Cut short by a trial's deadline, the best plan of the rows done so far.
    for (int k = 1; k <= rows && !(k > 1 && deadline_passed()); k++) {
        double* to = value + k * row;
        for (int j = 0; j < k; j++)
            to[j] = kUnreachable;
        relax(value + (k - 1) * row, to, at + k * row, k - 1, n, fast, price, w.queue.data());
        if (to[n] < value[best_k * row + n])
            best_k = k;
    }
    int j = n;
    for (int k = best_k; k > 0; k--) {
        w.ends[best_k - k] = j;
        j = at[k * row + j];
    }
    return best_k;
}

// The customers in their order with a separator after each chosen route but
// the last, the separators in the order the tour had them, the unused ones at
// the end (empty routes).
void write_back(const Scratch& w, int routes, int* tour) {
    const int* c = w.sequence.customer.data();
    const int* separator = w.sequence.separator.data();
    int p = 0, next_separator = 0, from = 1;
    for (int r = routes - 1; r >= 0; r--) {
        const int end = w.ends[r];
        for (int k = from; k <= end; k++)
            tour[p++] = c[k];
        from = end + 1;
        if (r > 0)
            tour[p++] = separator[next_separator++];
    }
    while (next_separator < w.sequence.nb_separators)
        tour[p++] = separator[next_separator++];
}

} // namespace

Route_Split::Route_Split() : Intra_Operator(6) { probability = new float[1]{0.0f}; }

Route_Split::~Route_Split() { delete[] probability; }

void Route_Split::execute(Rarray<Solution*>& sols) const {
    if (_focused)
        return;
    each_drawn(sols, [this](Solution& sol) { split(sol); });
}

void Route_Split::execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const {
    if (_focused)
        return;
    each_drawn(sols, [this, &weights](Solution& sol) { split(sol, weights); });
}

void Route_Split::setup(char* line) { setup_probability(line, __PRETTY_FUNCTION__); }

void Route_Split::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Route_Split::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// The unlimited plan is exact for at most K routes whenever it uses that
// few; only a plan that needs more pays for the K rows. The prefix sums add
// the same terms as the fitness in another order, so the result is checked
// against the fitness itself.
void Route_Split::split(Solution& sol) const { split(sol, fixed_weights(sol.pbm())); }

void Route_Split::split(Solution& sol, const Penalty_Weights& weights) const {
    const Problem& pbm = sol.pbm();
    const int m = static_cast<int>(sol.dimension());
    const int slots = pbm.route_slots();
    int* tour = sol.routes().get_first();
    Scratch& w = scratch;
    // One row of the table unless the plan needs more than K routes.
    w.size_for(m, 1);
    w.sequence.read(tour, m, pbm);
    QUORRA_CHECK("Varlo.req", w.sequence.n == pbm.nCustomers());
    QUORRA_CHECK("Varlo.req", w.sequence.nb_separators == slots - 1);
    if (w.sequence.n == 0)
        return;

    const Pricing price(w.sequence, pbm, weights);
    int routes = split_unlimited(w, price);
    if (routes > slots) {
        w.size_for(m, slots + 1);
        routes = split_limited(w, price, slots);
    }

    const double before = sol.fitness(weights);
    std::copy(tour, tour + m, w.original_tour.data());
    write_back(w, routes, tour);
    const double after = sol.fitness(weights);
    const bool worse = better(pbm.direction(), before, after);
    if (worse)
        std::copy(w.original_tour.data(), w.original_tour.data() + m, tour);
}

std::ostream& operator<<(std::ostream& os, const Route_Split& split) {
    return os << static_cast<const Intra_Operator&>(split);
}

} // namespace Varlo
