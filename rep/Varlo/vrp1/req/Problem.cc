/*
 * Holds one routing instance: limits, demands, coordinates and the legs between all points, point
 * 0 being the depot. Data arrives through read(), build(), build_part() or assignment, and each of
 * them passes through release(), which drops the old data and draws a new revision number. Legs
 * are either stored in a table or, by default for large instances, left to be computed on demand;
 * an empty _distance without _on_demand means that no data is loaded. genDistances() tells the two
 * apart by whether the table has been obtained, so that step and the customer count must come
 * first.
 */
#include "req/Problem.hh"

#include <cerrno>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "Quorra/memory.hh"

#include "Quorra/check.hh"

namespace Varlo {

namespace {

// Lines are taken whole into a buffer of this size: at most 199 characters.
const int kLineBuffer = 200;

enum class Line { ok, missing, too_long };

Line read_line(std::istream& is, char* buffer) {
    buffer[0] = '\0';
    is.getline(buffer, kLineBuffer);
    // A last line without a line break sets only the end-of-file bit, so it still counts as read.
    if (!is.fail())
        return Line::ok;
    // getline fails either on an end of file before any character or when the
    // buffer filled up before the line break.
    return is.gcount() == 0 ? Line::missing : Line::too_long;
}

enum class Field { ok, absent, out_of_range };

// Fields are parsed one after the other like white-space separated scanf
// conversions; what follows the last field of a line is ignored.
struct FieldReader {
    // Points into the caller's buffer and moves past each number read, so the buffer has to
    // outlive the reader.
    const char* p;

    Field integer(int& out) {
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
        // be taken for this field's.
        errno = 0;
        long v = std::strtol(p, &end, 10);
        if (end == p)
            return Field::absent;
        p = end;
        // Where long is wider than int, 3000000000 parses without ERANGE, so the int limits are
        // tested as well.
        if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
            return Field::out_of_range;
        out = static_cast<int>(v);
        return Field::ok;
    }

    Field real(double& out) {
        char* end = nullptr;
        double v = std::strtod(p, &end);
        if (end == p)
            return Field::absent;
        p = end;
        out = v;
        return Field::ok;
    }
};

// Storage that cannot be had ends the process with message 7.
template <class T> T* obtain(std::size_t count) {
    T* block = new (std::nothrow) T[count];
    if (block == nullptr)
        show_message(7);
    return block;
}

// Refuses, with message 7, an instance whose matrix this process cannot
// have: with overcommitted memory the request itself might succeed and the
// process would be killed later while filling it.
void check_instance_size(int n, bool table = true) {
    // Counted in long double because the square leaves the range of int early: for n = 50000 the
    // table has about 2.5 billion entries, some 20 GB.
    long double points = static_cast<long double>(n) + 1.0L;
    long double bytes = (table ? points * points * sizeof(double) : 0.0L) +
                        points * (sizeof(double*) + 3 * sizeof(int) + 2 * sizeof(double));
    if (bytes > static_cast<long double>(SIZE_MAX) / 2)
        show_message(7);
    require_memory(bytes);
}

std::string where(const char* file_name, int line) {
    return std::string(file_name ? file_name : "instance file") + ": line " + std::to_string(line) +
           ": ";
}

const char* range_note(Field f) {
    return f == Field::out_of_range ? " (a value is out of range)" : "";
}

// Integers below 2^25 in magnitude: differences below 2^26, squares and their
// sums below 2^53.
bool small_integers(const std::vector<double>& values) {
    // Written as a negated comparison so that NaN fails it too.
    for (double v : values)
        if (!(std::fabs(v) < 33554432.0) || v != std::floor(v))
            return false;
    return true;
}

unsigned long next_revision() {
    // One counter for the whole process, so that a changed instance does not keep its old number,
    // nor a copy its source's.
    static unsigned long last = 0;
    return ++last;
}

} // namespace

Problem::Problem()
    : _nCustomers(0), _capacity(0), _service_time(0), _maxRouteTime(0.0),
      _best_cost(0.0), _demand(nullptr), _route_slots(kDefaultRouteSlots),
      _revision(next_revision()), _share_on_host(false), _depot_reach(-1.0),
      _on_demand(false), _exact_squares(true), _rounding(0),
      _table_mode(static_cast<int>(Distances::automatic)) {}

Problem::Problem(const Problem& pbm) : Problem() {
    *this = pbm;
    // Assignment leaves _best_cost as it is, so the copy takes it here.
    _best_cost = pbm._best_cost;
}

Problem::~Problem() { release(); }

// Every change of the data starts here.
void Problem::release() {
    _distance.release();
    _x.clear();
    _y.clear();
    delete[] _demand;
    _demand = nullptr;
    // Negative means not computed yet; depot_reach() works it out at its next call.
    _depot_reach = -1.0;
    _on_demand = false;
    _revision = next_revision();
}

double Problem::depot_reach() const {
    if (_depot_reach >= 0.0)
        return _depot_reach;
    double reach = 0.0;
    // Without loaded legs the loop does not run and the reach is 0; distance() has nothing to read
    // then.
    for (int i = 1; i <= _nCustomers && (_on_demand || !_distance.empty()); i++)
        reach = std::max(reach, distance(0, i));
    _depot_reach = reach;
    return reach;
}

Problem& Problem::operator=(const Problem& pbm) {
    // release() below would otherwise free the very data that is to be copied.
    if (this == &pbm)
        return *this;
    release();
    _nCustomers = pbm._nCustomers;
    _capacity = pbm._capacity;
    _maxRouteTime = pbm._maxRouteTime;
    _service_time = pbm._service_time;
    _route_slots = pbm._route_slots;
    _depot_reach = pbm._depot_reach;
    _on_demand = pbm._on_demand;
    _exact_squares = pbm._exact_squares;
    _rounding = pbm._rounding;
    // A source without data passes on its figures only, and this instance stays without data too.
    if (pbm._distance.empty() && !pbm._on_demand)
        return *this;
    int points = _nCustomers + 1;
    _x = pbm._x;
    _y = pbm._y;
    _demand = obtain<int>(static_cast<std::size_t>(points));
    for (int i = 0; i < points; i++)
        _demand[i] = pbm.demand(i);
    // For a source on demand this table is empty, and the coordinates and the rounding rule copied
    // above stand in for it.
    _distance.copy(pbm._distance);
    return *this;
}

bool Problem::operator==(const Problem& pbm) const {
    // The best known cost takes no part in the comparison, nor does the revision.
    if (_maxRouteTime != pbm._maxRouteTime || _nCustomers != pbm._nCustomers ||
        _capacity != pbm._capacity || _service_time != pbm._service_time ||
        _route_slots != pbm._route_slots)
        return false;
    const bool mine = _on_demand || !_distance.empty();
    const bool theirs = pbm._on_demand || !pbm._distance.empty();
    // Two instances without data are equal once their figures agree; one with and one without are
    // not.
    if (!mine || !theirs)
        return mine == theirs;
    int points = _nCustomers + 1;
    for (int i = 0; i < points; i++)
        if (_demand[i] != pbm._demand[i])
            return false;
    // Legs from the same coordinates by the same rule are the same legs.
    if (_on_demand && pbm._on_demand)
        return _x == pbm._x && _y == pbm._y && _rounding == pbm._rounding;
    // Reached when at least one side has a table. The legs are compared as exact doubles, so a
    // table and legs on demand are equal only if they agree to the last bit.
    for (int i = 0; i < points; i++)
        for (int j = 0; j < points; j++)
            if (distance(i, j) != pbm.distance(i, j))
                return false;
    return true;
}

bool Problem::operator!=(const Problem& pbm) const { return !(*this == pbm); }

void Problem::route_slots(int slots) {
    QUORRA_CHECK("Varlo.req", slots >= 1 && slots <= kMaxRouteSlots);
    // Tours number their route separators from the customer count + 1 upwards, and these numbers
    // have to fit an int.
    QUORRA_CHECK("Varlo.req", _nCustomers <= INT_MAX - slots);
    _route_slots = slots;
}

long long Problem::total_demand() const {
    long long total = 0;
    // Without demands loaded the total is 0.
    for (int i = 1; i <= _nCustomers && _demand != nullptr; i++)
        total += _demand[i];
    return total;
}

bool Problem::demand_fits_route_slots() const {
    // Necessary but not sufficient: with capacity 10 and 2 slots, three demands of 6 pass as 18 <=
    // 20, though no two of them share a route. The product is taken in long long so that it does
    // not overflow int.
    return total_demand() <= static_cast<long long>(_capacity) * _route_slots;
}

void Problem::genDistances(int* x, int* y) {
    // Every int is a double, and so is every difference of two: the matrix is
    // the one the coordinates give as doubles.
    const std::size_t points = static_cast<std::size_t>(_nCustomers) + 1;
    genDistances(std::vector<double>(x, x + points), std::vector<double>(y, y + points),
                 Rounding::none);
}

// A mode set explicitly wins over the size; only the automatic one compares n with kTableUpTo.
bool Problem::on_demand_for(int n) const {
    switch (static_cast<Distances>(_table_mode)) {
    case Distances::table: return false;
    case Distances::on_demand: return true;
    case Distances::automatic: break;
    }
    return n > kTableUpTo;
}

void Problem::genDistances(const std::vector<double>& x, const std::vector<double>& y,
                           Rounding rounding) {
    const int points = _nCustomers + 1;
    _x = x;
    _y = y;
    // With small integer coordinates every square and every sum of two is an
    // exact double, which pow gives as well: a product is the same, faster.
    const bool exact = small_integers(x) && small_integers(y);
    // Kept with the coordinates so that legs worked out later can follow the same rule as a table
    // filled now.
    _exact_squares = exact;
    _rounding = static_cast<int>(rounding);
    if (_distance.empty()) {
        _on_demand = true;
        return;
    }
    const double service = _service_time;
    _distance.fill([&](int i, double* row) {
        for (int j = 0; j < points; j++) {
            const double dx = x[j] - x[i], dy = y[j] - y[i];
            const double d = exact ? std::sqrt(dx * dx + dy * dy)
                                   : std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0));
            // Rounding comes before the service time is added. Offsets of 3 and 4 with a service
            // time of 10 store 5 + 10 = 15, and the diagonal holds the service time alone.
            row[j] = rounded(d, rounding) + service;
        }
    });
}

void Problem::take_figures(int n, int capacity, double max_route_time, int service_time,
                           double best_cost) {
    release();
    _nCustomers = n;
    _capacity = capacity;
    _maxRouteTime = max_route_time;
    _service_time = service_time;
    _best_cost = best_cost;
    // Every load falls back to the default slot count, so route_slots() has to be called after
    // reading or building, not before.
    _route_slots = kDefaultRouteSlots;
}

void Problem::take_built_figures(const std::vector<int>& demand, int capacity,
                                 double max_route_time, int service_time, double best_cost,
                                 bool table) {
    // Taken from the argument, since _nCustomers still describes the previous data.
    const int n = static_cast<int>(demand.size()) - 1;
    check_instance_size(n, table);
    take_figures(n, capacity, max_route_time, service_time, best_cost);
    // Obtaining the table or not is what later tells genDistances() whether to fill it or to
    // switch to legs on demand.
    if (table)
        _distance.obtain(n + 1, _share_on_host);
    _demand = obtain<int>(static_cast<std::size_t>(n) + 1);
    // The depot has no demand, whatever the caller's entry 0 says.
    _demand[0] = 0;
    for (int i = 1; i <= n; i++)
        _demand[i] = demand[i];
}

void Problem::build(const std::vector<double>& x, const std::vector<double>& y,
                    const std::vector<int>& demand, int capacity, double max_route_time,
                    int service_time, double best_cost, Rounding rounding) {
    QUORRA_CHECK("Varlo.req", !x.empty() && x.size() == y.size() && x.size() == demand.size());
    const int n = static_cast<int>(x.size()) - 1;
    take_built_figures(demand, capacity, max_route_time, service_time, best_cost,
                       !on_demand_for(n));
    // Needs the customer count and the table set just above.
    genDistances(x, y, rounding);
}

void Problem::build(const Leg_Length& length, const std::vector<double>& x,
                    const std::vector<double>& y, const std::vector<int>& demand, int capacity,
                    double max_route_time, int service_time, double best_cost, Rounding rounding) {
    QUORRA_CHECK("Varlo.req", !demand.empty() && x.size() == y.size() &&
                                  (x.empty() || x.size() == demand.size()));
    // The table is required at any size: `length` is not kept, so its legs could not be worked out
    // again later.
    take_built_figures(demand, capacity, max_route_time, service_time, best_cost, true);
    const int n = _nCustomers;
    _x = x;
    _y = y;
    const double service = _service_time;
    _distance.fill([&](int i, double* row) {
        // A point's leg to itself is 0 before service, whatever `length` would return for it.
        for (int j = 0; j <= n; j++)
            row[j] = (i == j ? 0.0 : rounded(length(i, j), rounding)) + service;
    });
}

void Problem::build_part(const Problem& whole, const std::vector<int>& points) {
    // `whole` must be another instance, because take_figures() releases this one's data before the
    // part is copied.
    QUORRA_CHECK("Varlo.req", !points.empty() && points[0] == 0 && &whole != this);
    const int n = static_cast<int>(points.size()) - 1;
    take_figures(n, whole._capacity, whole._maxRouteTime, whole._service_time, 0.0);
    // A part's plans are priced as the whole's, so that what a part gains the whole gains.
    _depot_reach = whole.depot_reach();
    // A part gets a table even when the whole computes its legs on demand, so its size decides the
    // memory needed.
    _distance.obtain(n + 1, false);
    _demand = obtain<int>(static_cast<std::size_t>(n) + 1);
    for (int i = 0; i <= n; i++) {
        _demand[i] = whole._demand[points[i]];
        double* row = _distance.row(i);
        // The whole's legs already contain rounding and service time, so neither is applied again.
        for (int j = 0; j <= n; j++)
            row[j] = whole.distance(points[i], points[j]);
    }
    if (whole.has_coordinates()) {
        _x.resize(static_cast<std::size_t>(n) + 1);
        _y.resize(static_cast<std::size_t>(n) + 1);
        for (int i = 0; i <= n; i++) {
            _x[i] = whole._x[points[i]];
            _y[i] = whole._y[points[i]];
        }
    }
}

bool Problem::read(std::istream& is, const char* file_name, std::string& error) {
    char buffer[kLineBuffer];
    int line = 1;

    Line got = read_line(is, buffer);
    if (got == Line::missing) {
        error = where(file_name, line) + "missing header line";
        return false;
    }
    if (got == Line::too_long) {
        error = where(file_name, line) + "line longer than 199 characters";
        return false;
    }
    // Everything is parsed into locals first, so an error in any line leaves this instance as it
    // was.
    int n = 0, capacity = 0, service_time = 0;
    double max_route_time = 0.0, best_cost = 0.0;
    FieldReader header{buffer};
    Field f = header.integer(n);
    // A field is read only while the ones before it were good, so f keeps the first failure for
    // the message.
    if (f == Field::ok)
        f = header.integer(capacity);
    if (f == Field::ok)
        f = header.real(max_route_time);
    if (f == Field::ok)
        f = header.integer(service_time);
    if (f == Field::ok)
        f = header.real(best_cost);
    if (f != Field::ok) {
        error = where(file_name, line) +
                "the header needs five numbers: customers, capacity, maximum route time, "
                "service time, best known cost" +
                range_note(f);
        return false;
    }
    if (n < 0) {
        error = where(file_name, line) + "negative number of customers (" + std::to_string(n) + ")";
        return false;
    }

    // Before the first allocation, so that a header announcing too many customers ends here with
    // message 7.
    check_instance_size(n, !on_demand_for(n));
    int points = n + 1;
    int* demand = obtain<int>(static_cast<std::size_t>(points));
    int* x = obtain<int>(static_cast<std::size_t>(points));
    int* y = obtain<int>(static_cast<std::size_t>(points));
    demand[0] = 0;

    bool ok = true;
    for (int i = 0; i <= n && ok; i++) {
        line = i + 2;
        got = read_line(is, buffer);
        if (got == Line::missing) {
            error = where(file_name, line) +
                    (i == 0 ? std::string("missing depot line")
                            : "missing line of customer " + std::to_string(i) +
                                  " (the header announces " + std::to_string(n) + " customers)");
            ok = false;
        } else if (got == Line::too_long) {
            error = where(file_name, line) + "line longer than 199 characters";
            ok = false;
        } else {
            FieldReader fields{buffer};
            f = fields.integer(x[i]);
            if (f == Field::ok)
                f = fields.integer(y[i]);
            // The depot's line has no demand; its entry was set to 0 above.
            if (f == Field::ok && i > 0)
                f = fields.integer(demand[i]);
            if (f != Field::ok) {
                error = where(file_name, line) +
                        (i == 0 ? std::string("the depot line needs two integers: x and y")
                                : "the line of customer " + std::to_string(i) +
                                      " needs three integers: x, y and demand") +
                        range_note(f);
                ok = false;
            }
        }
    }

    if (ok) {
        // The order matters: take_figures() frees the old demands and sets the customer count, the
        // table follows, and genDistances() relies on both.
        take_figures(n, capacity, max_route_time, service_time, best_cost);
        if (!on_demand_for(n))
            _distance.obtain(points, _share_on_host);
        // Ownership passes to the instance, and release() frees the array later; x and y stay
        // local and are deleted below.
        _demand = demand;
        genDistances(x, y);
    } else {
        delete[] demand;
    }
    delete[] x;
    delete[] y;
    return ok;
}

std::istream& operator>>(std::istream& is, Problem& pbm) {
    std::string error;
    // A malformed instance ends the process with the message on cerr, so callers that want to go
    // on after an error use read() itself.
    if (!pbm.read(is, "instance file", error)) {
        std::cerr << "vrp: " << error << std::endl;
        std::exit(-1);
    }
    return is;
}

std::ostream& operator<<(std::ostream& os, const Problem& pbm) {
    os << "\n\n";
    os << "  Vehicle capacity: " << pbm._capacity << "\n";
    os << "  Number of Customers: " << pbm._nCustomers << "\n";
    os << "  Service time: " << pbm._service_time << "\n";
    os << "  Max Time for any route: " << pbm._maxRouteTime << "\n";
    os << "  Distances: "
       << "\n";
    // Without data there are no legs and no demands to print, so the output stops after the
    // figures.
    if (pbm._distance.empty() && !pbm._on_demand)
        return os;
    int points = pbm._nCustomers + 1;
    for (int i = 0; i < points; i++) {
        for (int j = 0; j < points; j++)
            os << " " << pbm.distance(i, j);
        os << "\n";
    }
    os << "\n"
       << "  Demand for each customer: "
       << "\n";
    for (int j = 0; j < points; j++)
        os << "  " << j << "\t" << pbm._demand[j] << "\n";
    return os;
}

} // namespace Varlo
