/*
 * Holds a route plan as a giant tour, creates it at random, by sweep or from savings, and prices,
 * checks, prints and compares it. Pricing goes through evaluated(), which walks the tour only when
 * its content or the problem's revision differs from the memo, so code that writes entries
 * directly need not invalidate anything. evaluate(), feasible() and print() share walk_routes,
 * which closes a route at each separator and once more at the end.
 */
#include "req/Solution.hh"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Quorra/random.hh"
#include "req/Route_Cost.hh"
#include "req/Savings.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

namespace {
// Route separators: the tour holds one fewer than the routes a plan can have.
int tour_length(const Problem& pbm) { return pbm.nCustomers() + pbm.route_slots() - 1; }
} // namespace

// With 5 customers and 3 route slots the tour has 7 entries, 6 and 7 being separators. The
// identity tour puts all customers in the first route and leaves the others empty.
Solution::Solution(const Problem& pbm)
    : _routes(tour_length(pbm)), _dimension(static_cast<unsigned int>(tour_length(pbm))),
      _pbm(pbm) {
    for (unsigned int i = 0; i < _dimension; i++)
        _routes[i] = static_cast<int>(i) + 1;
}

Solution::Solution(const Solution& sol)
    : _routes(sol._routes), _dimension(sol._dimension), _pbm(sol._pbm) {
    // An invalid memo is not copied, which spares copying a tour vector nobody can use; the new
    // object's own memo starts out invalid.
    if (sol._memo.valid)
        _memo = sol._memo;
}

Solution::~Solution() {}

Solution& Solution::operator=(const Solution& sol) {
    _routes = sol._routes;
    _dimension = sol._dimension;
    // The memo is a tour and its fitness, right whatever this tour is; the
    // other problem's data count only if they are this one's.
    if (sol._memo.valid && &sol._pbm == &_pbm)
        _memo = sol._memo; // reuses this memo's storage
    else
        _memo.valid = false;
    return *this;
}

bool Solution::operator==(const Solution& sol) const { return _pbm == sol._pbm; }

bool Solution::operator!=(const Solution& sol) const { return !(*this == sol); }

void Solution::initialize() {
    std::cout << '\n';
    // 1000 customers still get a random tour, 1001 with coordinates a constructed one.
    if (_pbm.nCustomers() >= kConstructedFrom && _pbm.has_coordinates()) {
        for (unsigned int i = 0; i < _dimension; i++)
            _routes[i] = static_cast<int>(i) + 1;
        savings_plan(*this);
        return;
    }
    randomize();
}

void Solution::randomize() {
    for (unsigned int i = 0; i < _dimension; i++)
        _routes[i] = static_cast<int>(i) + 1;
    const float last = static_cast<float>(_dimension) - 1.0f;
    // Entries are only exchanged, possibly with themselves, so the tour stays a permutation. Each
    // swap takes two draws; changing their number shifts every later random result.
    for (unsigned int k = 0; k < 5 * _dimension; k++) {
        int ind1 = rand_int(0, last);
        int ind2 = rand_int(0, last);
        int tmp = _routes[ind1];
        _routes[ind1] = _routes[ind2];
        _routes[ind2] = tmp;
    }
}

void Solution::sweep() {
    const int n = _pbm.nCustomers();
    const double pi = std::acos(-1.0);
    const double start = 2.0 * pi * rand01();
    const bool backwards = rand01() < 0.5;
    std::vector<std::pair<double, int>> order(static_cast<std::size_t>(n));
    for (int v = 1; v <= n; v++) {
        // atan2 gives -pi to pi and start is at most 2 pi, so adding 4 pi keeps the sum positive
        // and fmod lands in [0, 2 pi). An angle of -pi/2 with start pi gives 2.5 pi, then 0.5 pi.
        double angle =
            std::atan2(_pbm.y(v) - _pbm.y(0), _pbm.x(v) - _pbm.x(0)) - start + 4.0 * pi;
        angle = std::fmod(angle, 2.0 * pi);
        // Negating the angle turns the ascending sort into a backwards sweep; equal angles are
        // ordered by customer number.
        order[static_cast<std::size_t>(v - 1)] = {backwards ? -angle : angle, v};
    }
    std::sort(order.begin(), order.end());
    const Route_Cost rules(_pbm);
    const int separators = static_cast<int>(_dimension) - n;
    int p = 0, used = 0, last = 0;
    double travel = 0.0;
    long long load = 0;
    for (const auto& entry : order) {
        const int v = entry.second;
        // travel leaves out the way back to the depot, so the return leg is added only for the
        // limit test.
        const double longer = travel + _pbm.distance(last, v);
        const bool fits = load + _pbm.demand(v) <= rules.capacity() &&
                          rules.time_excess(longer + _pbm.distance(v, 0)) <= 0.0;
        // The test on last keeps the first customer from opening a second route even if it fits
        // nowhere. With capacity 10 and demands 6, 5, 4 the cut falls after the 6, as 11 is too
        // much and 5 + 4 fits.
        if (last != 0 && !fits && used < separators) {
            _routes[p++] = n + 1 + used++;
            travel = _pbm.distance(0, v);
            load = _pbm.demand(v);
        } else {
            travel = longer;
            load += _pbm.demand(v);
        }
        _routes[p++] = v;
        last = v;
    }
    while (used < separators)
        _routes[p++] = n + 1 + used++;
}

bool Solution::memo_holds_tour() const {
    // The size test must come before memcmp, which reads _dimension ints from the remembered tour.
    return _memo.valid && _memo.revision == _pbm.revision() && _memo.tour.size() == _dimension &&
           std::memcmp(_memo.tour.data(), _routes.get_first(), _dimension * sizeof(int)) == 0;
}

namespace {
// Larger is better. With both weights 1000, travel 500, time excess 2 and load excess 3 the result
// is 10000000 - (2000 + 3000 + 500) = 9994500.
double fitness_of(const Plan_Figures& f, const Penalty_Weights& w) {
    return kFitnessBase -
           (w.time * f.time_excess + w.load * static_cast<double>(f.load_excess) + f.travel);
}
} // namespace

// Though const, this rewrites _memo on a miss. The reference it returns shows the new figures
// after the next evaluation of a changed tour, so a caller that needs the old ones must copy them.
const Solution::Memo& Solution::evaluated() const {
    if (memo_holds_tour())
        return _memo;
    _memo.figures = evaluate();
    _memo.tour.assign(_routes.get_first(), _routes.get_first() + _dimension);
    _memo.fitness = fitness_of(_memo.figures, fixed_weights(_pbm));
    _memo.revision = _pbm.revision();
    _memo.valid = true;
    return _memo;
}

double Solution::fitness() const { return evaluated().fitness; }

double Solution::fitness(const Penalty_Weights& weights) const {
    // The memo keeps the raw figures, so new weights reprice the plan without another walk and
    // leave the stored fitness alone.
    return fitness_of(evaluated().figures, weights);
}

const Plan_Figures& Solution::figures() const { return evaluated().figures; }

Plan_Figures Solution::evaluate() const {
    const Route_Cost rules(_pbm);
    const int* demand = _pbm.demands();

    // cost runs over the whole plan, while tim and cap cover one route and restart at each close;
    // tima and capa add up the excesses route by route, so slack in one route never offsets excess
    // in another.
    double cost = 0.0, tim = 0.0, tima = 0.0;
    long long cap = 0, capa = 0;
    int last = 0; // the point visited last

    walk_routes(
        _pbm, _routes.get_first(), _dimension,
        [&](int v) {
            double d = _pbm.distance(last, v);
            tim += d;
            cost += d;
            cap += demand[v];
            last = v;
        },
        [&](int) {
            // An empty route is closed too, with last still 0, and so adds distance(0, 0).
            double d = _pbm.distance(last, 0);
            cost += d;
            tima += rules.time_excess(tim + d);
            capa += rules.load_excess(cap);
            tim = 0.0;
            cap = 0;
            last = 0;
            return true;
        });

    Plan_Figures figures;
    figures.travel = cost;
    figures.time_excess = tima;
    figures.load_excess = capa;
    return figures;
}

bool Solution::feasible() const {
    const Route_Cost rules(_pbm);
    double tim = 0.0;
    long long cap = 0;
    int last = 0;
    // Written as a test of the limits, not of a zero excess: a route whose
    // time is not a number fits nowhere.
    return walk_routes(
        _pbm, _routes.get_first(), _dimension,
        [&](int v) {
            tim += _pbm.distance(last, v);
            cap += _pbm.demand(v);
            last = v;
        },
        [&](int) {
            const double d = _pbm.distance(last, 0);
            const bool fits =
                tim + d - rules.service() - rules.max_time() <= 0 && cap <= rules.capacity();
            tim = 0.0;
            cap = 0;
            last = 0;
            // Returning false stops the walk, so the first route over a limit settles the answer.
            return fits;
        });
}

void Solution::print() const { print(std::cout); }

void Solution::print(std::ostream& os) const {
    double cost = 0.0;
    int last = 0;
    int nRoute = 1;
    os << " Ruta " << nRoute << " =  0 ";
    walk_routes(
        _pbm, _routes.get_first(), _dimension,
        [&](int v) {
            cost += _pbm.distance(last, v);
            last = v;
            os << v << " ";
        },
        [&](unsigned int at) {
            cost += _pbm.distance(last, 0);
            last = 0;
            os << "0"
               << "\n";
            // The final close passes at == _dimension, and no further route heading follows it.
            if (at < _dimension)
                os << " Ruta " << ++nRoute << " = 0 ";
            return true;
        });
    os << "Cost = " << cost << "\n";
    os.flush();
}

// Points into the tour itself, not at a copy: size() bytes with no terminating zero, still owned
// by this object.
char* Solution::to_String() const { return reinterpret_cast<char*>(_routes.get_first()); }

// The source must hold at least size() bytes; the entries are taken as they are.
void Solution::to_Solution(char* _routes_) { std::memcpy(_routes.get_first(), _routes_, size()); }

namespace {
// Each customer's neighbours in a tour, 0 for the depot.
struct Neighbours {
    std::vector<int> succ, pred;
    // For 3 customers and the tour 1 2 4 3, succ becomes 2, 0, 0 and pred 0, 1, 0 for customers 1
    // to 3. last is 0 after a separator, so links never cross from one route to the next.
    void read(const Rarray<int>& tour, unsigned int dimension, int n) {
        succ.assign(static_cast<std::size_t>(n) + 1, 0);
        pred.assign(static_cast<std::size_t>(n) + 1, 0);
        int last = 0;
        for (unsigned int i = 0; i < dimension; i++) {
            const int v = tour[i];
            const bool customer = v >= 1 && v <= n;
            const int here = customer ? v : 0;
            if (last != 0)
                succ[last] = here;
            if (here != 0)
                pred[here] = last;
            last = here;
        }
        if (last != 0)
            succ[last] = 0;
    }
};
// Kept per thread so that repeated comparisons reuse the storage; each call to distance() refills
// both.
thread_local Neighbours mine, theirs;
} // namespace

double Solution::distance(const Solution& other) const {
    const int n = _pbm.nCustomers();
    if (n < 1)
        return 0.0;
    mine.read(_routes, _dimension, n);
    theirs.read(other._routes, other._dimension, n);
    int broken = 0;
    for (int i = 1; i <= n; i++) {
        const int next = mine.succ[i];
        // Accepting the other plan's predecessor makes a reversed route count as equal. Only this
        // plan's successors are counted: 2 1 3 4 against 1 2 4 3 gives 1/3, but 0 the other way
        // round.
        if (next != theirs.succ[i] && next != theirs.pred[i])
            broken++;
    }
    return static_cast<double>(broken) / n;
}

bool Solution::is_permutation() const {
    std::vector<char> seen(_dimension, 0);
    for (unsigned int i = 0; i < _dimension; i++) {
        const int v = _routes[i];
        // The range test comes first because v - 1 indexes seen. As many entries as numbers, none
        // repeated, means that none is absent.
        if (v < 1 || static_cast<unsigned int>(v) > _dimension || seen[v - 1])
            return false;
        seen[v - 1] = 1;
    }
    return true;
}

std::ostream& operator<<(std::ostream& os, const Solution& sol) {
    for (unsigned int i = 0; i < sol._dimension; i++) {
        const int v = sol._routes[i];
        if (v <= 9)
            os << ' ';
        os << v << ' ';
    }
    return os;
}

// The length is not part of the text, so sol must already have the right dimension.
std::istream& operator>>(std::istream& is, Solution& sol) {
    for (unsigned int i = 0; i < sol._dimension; i++)
        is >> sol._routes[i];
    return is;
}

} // namespace Varlo
