/*
 * Improves a plan by repeatedly cutting short runs of customers out of a few nearby routes and
 * putting them back one at a time, under simulated annealing. The search copies the tour into a
 * Plan, which keeps each route with its load and travel, then in each round ruins, recreates and
 * prices the change, undoing it if refused. The list of removed customers carries the work from
 * the ruin step to the recreate step. The Plan follows the accepted state, which may get worse,
 * while during the rounds the Solution is written only at a new best.
 */
#include "req/Ruin_Recreate.hh"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "Quorra/deadline.hh"
#include "Quorra/fatal.hh"
#include "Quorra/random.hh"
#include "req/Neighbour_Lists.hh"
#include "req/Route_Cost.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to its source file.
const char* const kRuinRecreateFigures =
    "what follows the probability is a comment or one or two positive numbers "
    "(rounds, customers removed)";

namespace {

bool blank_or_comment(const char* p) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')
        p++;
    return *p == '\0' || (p[0] == '/' && p[1] == '/');
}

// Returns -1 for anything but a whole number in 1..INT_MAX followed by a blank, a comment or the
// end, and then leaves *end alone. "10//x" gives 10, "10x" gives -1. The digit test comes first
// because strtol would also accept a sign.
long positive_at(const char* p, const char** end) {
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p < '0' || *p > '9')
        return -1;
    // strtol sets errno on overflow but never clears it, so an older error would otherwise reject
    // a good number.
    errno = 0;
    char* stop = nullptr;
    const long value = std::strtol(p, &stop, 10);
    const bool ends = *stop == '\0' || *stop == ' ' || *stop == '\t' || *stop == '\r' ||
                      *stop == '\n' || (stop[0] == '/' && stop[1] == '/');
    if (errno != 0 || !ends || value < 1 || value > INT_MAX)
        return -1;
    *end = stop;
    return value;
}

// Uniform in 0..count-1 for a positive count; the min keeps a product that reaches count from
// giving an index past the end.
int draw_below(int count) { return std::min(count - 1, static_cast<int>(rand01() * count)); }

// A plan as routes in their slots, each with its price under the weights.
class Plan {
public:
    // The tour holds n customers and dimension - n separators, hence one more route than
    // separators: dimension 7 with 5 customers gives 3 slots, empty ones included.
    Plan(const Solution& sol, const Route_Cost& rules) : _pbm(sol.pbm()), _rules(rules) {
        const int n = _pbm.nCustomers();
        _routes.assign(static_cast<std::size_t>(sol.dimension()) - n + 1, {});
        _route_of.assign(static_cast<std::size_t>(n) + 1, -1);
        _pos.assign(_route_of.size(), 0);
        int r = 0;
        walk_routes(
            _pbm, sol.routes().get_first(), sol.dimension(),
            [&](int v) { _routes[r].push_back(v); },
            [&](unsigned int) {
                r++;
                return true;
            });
        _load.assign(_routes.size(), 0);
        _travel.assign(_routes.size(), 0.0);
        _backup.assign(_routes.size(), {});
        _backup_price.assign(_routes.size(), 0.0);
        _is_touched.assign(_routes.size(), 0);
        for (std::size_t k = 0; k < _routes.size(); k++)
            refresh(static_cast<int>(k));
    }

    int routes() const { return static_cast<int>(_routes.size()); }
    int route_of(int v) const { return _route_of[v]; }
    const std::vector<int>& route(int r) const { return _routes[r]; }
    double price(int r) const { return _rules.price(_travel[r], _load[r]); }
    double total() const {
        double t = 0.0;
        for (int r = 0; r < routes(); r++)
            t += price(r);
        return t;
    }

    // A round's changes can be undone: the routes it touches are kept as
    // they were, and what it changes the total by is theirs alone.
    void begin_round() {
        for (int r : _touched)
            _is_touched[r] = 0;
        _touched.clear();
    }
    // Read this before undo() or begin_round(), since both empty _touched and the sum would then
    // be zero.
    double change() const {
        double c = 0.0;
        for (int r : _touched)
            c += price(r) - _backup_price[r];
        return c;
    }
    // Refreshing the restored routes also repairs _route_of and _pos: whatever route a customer
    // was moved to, the one it came from was touched by remove() and is restored here.
    void undo() {
        for (int r : _touched) {
            _routes[r].swap(_backup[r]);
            refresh(r);
        }
        begin_round();
    }

    // Removes positions [from, from + length) of route r.
    void remove(int r, int from, int length, std::vector<int>& out) {
        touch(r);
        std::vector<int>& route = _routes[r];
        for (int k = from; k < from + length; k++) {
            out.push_back(route[k]);
            // Marks the customer as out of the plan, which ruin() and recreate() test for; its
            // _pos is stale until it is inserted again.
            _route_of[route[k]] = -1;
        }
        route.erase(route.begin() + from, route.begin() + from + length);
        refresh(r);
    }

    // What the price of route r changes by with v put before position at.
    double insertion(int r, int at, int v) const {
        const std::vector<int>& route = _routes[r];
        const int a = at == 0 ? 0 : route[at - 1];
        const int b = at == static_cast<int>(route.size()) ? 0 : route[at];
        const double travel =
            _travel[r] + _pbm.distance(a, v) + _pbm.distance(v, b) - _pbm.distance(a, b);
        return _rules.price(travel, _load[r] + _pbm.demand(v)) - price(r);
    }

    void insert(int r, int at, int v) {
        touch(r);
        _routes[r].insert(_routes[r].begin() + at, v);
        refresh(r);
    }

    int position_in(int, int v) const { return _pos[v]; }

    // Slot r > 0 is preceded by separator n + r, so empty slots survive as adjacent separators:
    // with n = 5, the routes {2,1}, {}, {3,4,5} become 2 1 6 7 3 4 5.
    void write(Solution& sol) const {
        const int n = _pbm.nCustomers();
        int p = 0;
        for (int r = 0; r < routes(); r++) {
            if (r > 0)
                sol.pos(p++) = n + r;
            for (int v : _routes[r])
                sol.pos(p++) = v;
        }
    }

private:
    const Problem& _pbm;
    // Held by reference, so the Route_Cost must outlive the Plan.
    const Route_Cost& _rules;
    std::vector<std::vector<int>> _routes;
    std::vector<int> _route_of;
    std::vector<int> _pos; // by customer, its place in its route
    std::vector<long long> _load;
    std::vector<double> _travel;
    std::vector<std::vector<int>> _backup;
    std::vector<double> _backup_price;
    std::vector<char> _is_touched;
    std::vector<int> _touched;

    // Must run before the route is changed. Only the first call in a round takes the backup; a
    // later one would save a half-changed route and undo() would restore that.
    void touch(int r) {
        if (_is_touched[r])
            return;
        _is_touched[r] = 1;
        _touched.push_back(r);
        _backup[r] = _routes[r];
        _backup_price[r] = price(r);
    }

    // Recomputes the route from its customers rather than adjusting the old sums, so rounding
    // errors do not pile up over the rounds. An empty route gets zero load and travel.
    void refresh(int r) {
        long long load = 0;
        double travel = 0.0;
        int last = 0;
        int at = 0;
        for (int v : _routes[r]) {
            _route_of[v] = r;
            _pos[v] = at++;
            load += _pbm.demand(v);
            travel += _pbm.distance(last, v);
            last = v;
        }
        if (!_routes[r].empty())
            travel += _pbm.distance(last, 0);
        _load[r] = load;
        _travel[r] = travel;
    }
};

// The strings of routes near a random seed customer (SISR's ruin, strings only).
void ruin(Plan& plan, const NeighbourLists& lists, int width, int n, int removed,
          std::vector<int>& out) {
    double length_sum = 0.0;
    int used = 0;
    for (int r = 0; r < plan.routes(); r++)
        if (!plan.route(r).empty()) {
            length_sum += static_cast<double>(plan.route(r).size());
            used++;
        }
    if (used == 0)
        return;
    // Strings are capped by the average size of the used routes. With removed = 10 and an average
    // of 8, most_strings is 40 / 9 - 1 = 3.44, so 1 to 4 strings are drawn.
    const double longest =
        std::min(static_cast<double>(Ruin_Recreate::kLongestString), length_sum / used);
    const double most_strings = 4.0 * removed / (1.0 + longest) - 1.0;
    const int strings = static_cast<int>(std::floor(rand01() * std::max(1.0, most_strings))) + 1;
    const int seed = 1 + draw_below(n);
    std::vector<int> ruined;
    // Step -1 is the seed itself, then its neighbours follow in list order. A route loses at most
    // one string per round, and fewer strings than drawn are cut if the list runs out first.
    for (int k = -1; k < width && static_cast<int>(ruined.size()) < strings; k++) {
        const int v = k < 0 ? seed : lists.of(seed)[k];
        const int r = plan.route_of(v);
        if (r < 0 || std::find(ruined.begin(), ruined.end(), r) != ruined.end())
            continue;
        ruined.push_back(r);
        const int size = static_cast<int>(plan.route(r).size());
        const int most = std::max(1, static_cast<int>(std::min<double>(size, longest)));
        const int length = 1 + draw_below(most);
        const int at = plan.position_in(r, v);
        // Limits the start so that the string contains v and stays inside the route: with size 8,
        // at 6 and length 4 it may start at 3 or 4, covering 3..6 or 4..7.
        const int earliest = std::max(0, at - length + 1);
        const int latest = std::min(at, size - length);
        const int from = earliest + draw_below(latest - earliest + 1);
        plan.remove(r, from, length, out);
    }
}

// Inserts greedily in the chosen order, each customer seeing those put back before it. The order
// matters because early customers take the cheap places; the stable sorts leave ties in the order
// of removal.
void recreate(Plan& plan, const Problem& pbm, const NeighbourLists& lists, int width,
              std::vector<int>& removed) {
    switch (draw_below(4)) {
    case 0:
        for (int i = static_cast<int>(removed.size()) - 1; i > 0; i--)
            std::swap(removed[i], removed[draw_below(i + 1)]);
        break;
    case 1:
        std::stable_sort(removed.begin(), removed.end(),
                         [&](int a, int b) { return pbm.demand(a) > pbm.demand(b); });
        break;
    case 2:
        std::stable_sort(removed.begin(), removed.end(),
                         [&](int a, int b) { return pbm.distance(0, a) > pbm.distance(0, b); });
        break;
    default:
        std::stable_sort(removed.begin(), removed.end(),
                         [&](int a, int b) { return pbm.distance(0, a) < pbm.distance(0, b); });
    }
    for (int v : removed) {
        int best_route = -1, best_at = 0;
        double best = 0.0;
        // A blink skips the place before it is priced. On equal changes the place offered first
        // stays.
        auto offer = [&](int r, int at) {
            if (rand01() < Ruin_Recreate::kBlink)
                return;
            const double change = plan.insertion(r, at, v);
            if (best_route < 0 || change < best) {
                best_route = r;
                best_at = at;
                best = change;
            }
        };
        for (int k = 0; k < width; k++) {
            const int w = lists.of(v)[k];
            const int r = plan.route_of(w);
            // This neighbour was removed too and is not back yet, so it has no place to insert
            // beside.
            if (r < 0)
                continue;
            const int at = plan.position_in(r, w);
            offer(r, at);
            offer(r, at + 1);
        }
        // One empty route is enough, as they all price alike. It is never skipped by a blink, so
        // the fallback below is reached only when no route is empty.
        for (int r = 0; r < plan.routes(); r++)
            if (plan.route(r).empty()) {
                const double change = plan.insertion(r, 0, v);
                if (best_route < 0 || change < best) {
                    best_route = r;
                    best_at = 0;
                    best = change;
                }
                break;
            }
        if (best_route < 0) // nowhere near and no route free: the first route's end
            best_route = 0, best_at = static_cast<int>(plan.route(0).size());
        plan.insert(best_route, best_at, v);
    }
}

} // namespace

Ruin_Recreate::Ruin_Recreate()
    : Intra_Operator(10), _rounds(kDefaultRounds), _removed(kDefaultRemoved) {
    probability = new float[1]{0.0f};
}

Ruin_Recreate::~Ruin_Recreate() { delete[] probability; }

void Ruin_Recreate::execute(Rarray<Solution*>& sols) const {
    each_drawn(sols, [this](Solution& sol) { search(sol, fixed_weights(sol.pbm())); });
}

void Ruin_Recreate::execute(Rarray<Solution*>& sols, const Penalty_Weights& weights) const {
    each_drawn(sols, [this, &weights](Solution& sol) { search(sol, weights); });
}

// Figures left out take their defaults: "500" alone sets 500 rounds and keeps the default removal
// count. A third number stays unread after the loop and is fatal.
void Ruin_Recreate::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    const char* rest = after_probability(line);
    long figures[2] = {kDefaultRounds, kDefaultRemoved};
    for (int k = 0; k < 2 && !blank_or_comment(rest); k++) {
        figures[k] = positive_at(rest, &rest);
        if (figures[k] < 1)
            fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kRuinRecreateFigures);
    }
    if (!blank_or_comment(rest))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kRuinRecreateFigures);
    _rounds = static_cast<int>(figures[0]);
    _removed = static_cast<int>(figures[1]);
}

void Ruin_Recreate::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Ruin_Recreate::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

void Ruin_Recreate::search(Solution& sol, const Penalty_Weights& weights) const {
    const Problem& pbm = sol.pbm();
    const int n = pbm.nCustomers();
    if (n < 2 || deadline_passed())
        return;
    // One set of lists per thread, kept between calls, so ensure() runs for the current problem
    // before any list is read.
    thread_local NeighbourLists lists;
    const int width = std::min(kNeighbours, n - 1);
    lists.ensure(pbm, width);
    const Route_Cost rules(pbm, weights);
    const double before = sol.fitness(weights);
    // The tour is overwritten during the search, so this copy is what the final check can fall
    // back on.
    std::vector<int> old(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
    Plan current(sol, rules);
    // Simulated annealing as the paper has it, its temperature from a
    // hundredth of the plan's cost per customer down to a hundredth of that.
    const double start = current.total();
    // A cost of 5000 over 100 customers starts at 0.5 and cools geometrically towards 0.005,
    // passing 0.05 halfway.
    const double hot = 0.01 * start / n, cold = hot / 100.0;
    double cost = start, best = start;
    std::vector<int> removed;
    Deadline_Watch deadline(16);
    for (int round = 0; round < _rounds && !deadline.passed(); round++) {
        const double t = hot * std::pow(cold / hot, static_cast<double>(round) / _rounds);
        current.begin_round();
        removed.clear();
        ruin(current, lists, width, n, _removed, removed);
        recreate(current, pbm, lists, width, removed);
        const double change = current.change();
        // The threshold is random and not negative, so any decrease passes and a small increase
        // may: at t = 0.5 a draw of 0.5 gives about 0.35, which accepts +0.3 and refuses +0.4.
        if (change < -t * std::log(1.0 - rand01())) {
            cost += change;
            // Compared with the best cost, not the previous one, as accepted increases let cost
            // drift above it.
            if (cost < best - kImprovement) {
                best = cost;
                current.write(sol);
            }
        } else {
            current.undo();
        }
    }
    // A larger fitness is better here. The running cost is a sum of rounded changes, so the
    // fitness itself decides whether the old tour comes back.
    if (sol.fitness(weights) + kImprovement < before)
        std::copy(old.begin(), old.end(), sol.routes().get_first());
}

std::ostream& operator<<(std::ostream& os, const Ruin_Recreate& op) {
    return os << static_cast<const Intra_Operator&>(op);
}

} // namespace Varlo
