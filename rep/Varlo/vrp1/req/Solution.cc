#include "req/Solution.hh"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Quorra/random.hh"
#include "req/Route_Cost.hh"

namespace Varlo {

namespace {
// Route separators: the tour holds one fewer than the routes a plan can have.
int tour_length(const Problem& pbm) { return pbm.nCustomers() + pbm.route_slots() - 1; }
} // namespace

Solution::Solution(const Problem& pbm)
    : _routes(tour_length(pbm)), _dimension(static_cast<unsigned int>(tour_length(pbm))),
      _pbm(pbm) {
    for (unsigned int i = 0; i < _dimension; i++)
        _routes[i] = static_cast<int>(i) + 1;
}

Solution::Solution(const Solution& sol)
    : _routes(sol._routes), _dimension(sol._dimension), _pbm(sol._pbm) {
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
    for (unsigned int i = 0; i < _dimension; i++)
        _routes[i] = static_cast<int>(i) + 1;
    std::cout << '\n';
    if (_pbm.nCustomers() >= kConstructedFrom && _pbm.has_coordinates()) {
        sweep();
        return;
    }
    const float last = static_cast<float>(_dimension) - 1.0f;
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
        double angle =
            std::atan2(_pbm.y(v) - _pbm.y(0), _pbm.x(v) - _pbm.x(0)) - start + 4.0 * pi;
        angle = std::fmod(angle, 2.0 * pi);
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
        const double longer = travel + _pbm.distance(last, v);
        const bool fits = load + _pbm.demand(v) <= rules.capacity() &&
                          rules.time_excess(longer + _pbm.distance(v, 0)) <= 0.0;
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
    return _memo.valid && _memo.revision == _pbm.revision() && _memo.tour.size() == _dimension &&
           std::memcmp(_memo.tour.data(), _routes.get_first(), _dimension * sizeof(int)) == 0;
}

double Solution::fitness() const {
    if (memo_holds_tour())
        return _memo.fitness;
    const double value = evaluate();
    _memo.tour.assign(_routes.get_first(), _routes.get_first() + _dimension);
    _memo.fitness = value;
    _memo.revision = _pbm.revision();
    _memo.valid = true;
    return value;
}

double Solution::evaluate() const {
    const unsigned int n = static_cast<unsigned int>(_pbm.nCustomers());
    const Route_Cost rules(_pbm);
    const int* demand = _pbm.demands();
    const double* depot_row = _pbm.distance_row(0);
    const int* tour = _routes.get_first();

    double cost = 0.0, tim = 0.0, tima = 0.0;
    long long cap = 0, capa = 0;
    const double* row = depot_row; // row of the point visited last

    auto close_route = [&]() {
        double d = row[0];
        cost += d;
        tima += rules.time_excess(tim + d);
        capa += rules.load_excess(cap);
        tim = 0.0;
        cap = 0;
        row = depot_row;
    };

    for (unsigned int i = 0; i < _dimension; i++) {
        const int v = tour[i];
        // Anything that is not a customer number ends the route.
        if (static_cast<unsigned int>(v) - 1u < n) {
            double d = row[v];
            tim += d;
            cost += d;
            cap += demand[v];
            row = _pbm.distance_row(v);
        } else {
            close_route();
        }
    }
    close_route(); // the final route returns to the depot too

    return kFitnessBase -
           (kExcessWeight * tima + kExcessWeight * static_cast<double>(capa) + cost);
}

bool Solution::feasible() const {
    const int n = _pbm.nCustomers();
    const Route_Cost rules(_pbm);
    double tim = 0.0;
    long long cap = 0;
    int last = 0;
    // Written as a test of the limits, not of a zero excess: a route whose
    // time is not a number fits nowhere.
    auto route_fits = [&]() {
        const double d = _pbm.distance(last, 0);
        return tim + d - rules.service() - rules.max_time() <= 0 && cap <= rules.capacity();
    };
    for (unsigned int i = 0; i < _dimension; i++) {
        const int v = _routes[i];
        if (v >= 1 && v <= n) {
            tim += _pbm.distance(last, v);
            cap += _pbm.demand(v);
            last = v;
            continue;
        }
        if (!route_fits())
            return false;
        tim = 0.0;
        cap = 0;
        last = 0;
    }
    return route_fits();
}

void Solution::print() const { print(std::cout); }

void Solution::print(std::ostream& os) const {
    const int n = _pbm.nCustomers();
    double cost = 0.0;
    int last = 0;
    int nRoute = 1;
    os << " Ruta " << nRoute << " =  0 ";
    for (unsigned int i = 0; i < _dimension; i++) {
        const int v = _routes[i];
        if (v >= 1 && v <= n) {
            cost += _pbm.distance(last, v);
            last = v;
            os << v << " ";
        } else {
            cost += _pbm.distance(last, 0);
            last = 0;
            nRoute++;
            os << "0"
               << "\n"
               << " Ruta " << nRoute << " = 0 ";
        }
    }
    cost += _pbm.distance(last, 0);
    os << "0"
       << "\n"
       << "Cost = " << cost << "\n";
    os.flush();
}

char* Solution::to_String() const { return reinterpret_cast<char*>(_routes.get_first()); }

void Solution::to_Solution(char* _routes_) { std::memcpy(_routes.get_first(), _routes_, size()); }

bool Solution::is_permutation() const {
    std::vector<char> seen(_dimension, 0);
    for (unsigned int i = 0; i < _dimension; i++) {
        const int v = _routes[i];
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

std::istream& operator>>(std::istream& is, Solution& sol) {
    for (unsigned int i = 0; i < sol._dimension; i++)
        is >> sol._routes[i];
    return is;
}

} // namespace Varlo
