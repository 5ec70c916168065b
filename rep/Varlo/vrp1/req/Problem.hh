#ifndef VARLO_REQ_PROBLEM_HH
#define VARLO_REQ_PROBLEM_HH

#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "Quorra/Quorra.hh"
#include "req/Distance_Table.hh"

namespace Varlo {

// One capacitated vehicle routing instance with a route-time limit: the depot
// is point 0, customers are points 1..n. The travel-time matrix is computed
// once while reading; every entry carries one service time.
class Problem {
private:
    int _nCustomers;
    int _capacity;
    Distance_Table _distance; // n+1 rows of n+1 values
    int _service_time;
    double _maxRouteTime;
    double _best_cost;
    int* _demand;
    int _route_slots;
    unsigned long _revision;
    std::vector<double> _x, _y; // the points' coordinates, when built from them
    bool _share_on_host;
    mutable double _depot_reach; // the longest leg from the depot; below 0 until asked
    bool _on_demand;             // legs from the coordinates, no table
    bool _exact_squares;         // small integer coordinates: products, not pow
    int _rounding;               // a Rounding, for the legs on demand
    int _table_mode;             // a Distances, for the next build

    void genDistances(int* x, int* y);
    void release();
    // A new instance's figures, the old data released; matrix and demands follow.
    void take_figures(int n, int capacity, double max_route_time, int service_time,
                      double best_cost);
    // The same for a built instance (demand[0] taken as 0), its table
    // obtained unless its legs are computed on demand.
    void take_built_figures(const std::vector<int>& demand, int capacity, double max_route_time,
                            int service_time, double best_cost, bool table);

public:
    Problem();
    Problem(const Problem& pbm);
    ~Problem();

    // Deep copy; the best known cost is not copied.
    Problem& operator=(const Problem& pbm);
    // Same limits, demands and matrix; the best known cost is not compared.
    bool operator==(const Problem& pbm) const;
    bool operator!=(const Problem& pbm) const;

    Direction direction() const { return maximize; }
    int nCustomers() const { return _nCustomers; }
    int capacity() const { return _capacity; }
    double maxRouteTime() const { return _maxRouteTime; }
    double distance(int i, int j) const { return _on_demand ? leg(i, j) : _distance.at(i, j); }
    int demand(int i) const { return _demand[i]; }
    int service_time() const { return _service_time; }
    double best_cost() const { return _best_cost; }
    // The figure the stop condition compares with (a caller's own best known cost).
    void best_cost(double cost) { _best_cost = cost; }

    // How many routes a plan can hold: a tour has route_slots() - 1 separators.
    // The instance file gives the default; a caller may ask for more or fewer.
    static constexpr int kDefaultRouteSlots = 16;
    // The most a plan may hold, so that a tour and the counts kept per route
    // stay far inside an int.
    static constexpr int kMaxRouteSlots = 1000000;
    int route_slots() const { return _route_slots; }
    // 1..kMaxRouteSlots routes; solutions made before the change keep their size.
    void route_slots(int slots);
    long long total_demand() const;
    // Whether the customers' demand can fit in route_slots() full vehicles.
    bool demand_fits_route_slots() const;

    // The longest leg from the depot to a customer (service time included):
    // what serving any one customer on a route of its own costs, at most, is
    // twice this. A part made by build_part keeps its whole's.
    double depot_reach() const;

    // Changes whenever the instance's data change (read, assignment), so that
    // a value computed from them can tell whether it is still current.
    unsigned long revision() const { return _revision; }

    // From the next read or build on, the matrix lives in one block for all
    // processes of this host, each of which fills a share of its rows: every
    // process of MPI_COMM_WORLD must then read or build the same instance at
    // the same point, and the last copy to go releases the block on all of
    // them at once (or MPI_Finalize does). The values are those of a private
    // matrix. Copies share the block.
    void share_on_host(bool on) { _share_on_host = on; }
    bool shared_on_host() const { return _distance.shared_on_host(); }

    // The points' coordinates, kept when the instance came from coordinates
    // (point 0 the depot); x(i) and y(i) only while has_coordinates().
    bool has_coordinates() const { return !_x.empty(); }
    double x(int i) const { return _x[i]; }
    double y(int i) const { return _y[i]; }

    // Row i of the table; null when the legs are computed on demand.
    const double* distance_row(int i) const { return _on_demand ? nullptr : _distance.row(i); }
    // The demands, for the evaluation loop.
    const int* demands() const { return _demand; }

    // Where the legs of the next build from coordinates come from: a table
    // up to kTableUpTo customers and computed from the coordinates on demand
    // above (automatic), or either one always. The values are the same; at
    // 20,000 customers a table is 3.2 GB that the caches cannot hold, where
    // a square root costs less than one miss. Legs from a definition of
    // their own (EXPLICIT, GEO, ...) always fill a table.
    enum class Distances { automatic, table, on_demand };
    static constexpr int kTableUpTo = 5000;
    void distances(Distances mode) { _table_mode = static_cast<int>(mode); }
    // Whether this instance computes its legs on demand.
    bool distances_on_demand() const { return _on_demand; }

    // Reads an instance. On a malformed file returns false, leaves this
    // instance as it was and puts "<file_name>: line <k>: <what>" in `error`.
    // A customer count too large to hold ends the process with message 7.
    bool read(std::istream& is, const char* file_name, std::string& error);

    // How a built instance measures a leg: exact, rounded to the nearest
    // integer (halves up), truncated to an integer, or rounded to the
    // nearest tenth (halves up).
    enum class Rounding { none, nearest_integer, truncate, one_decimal };
    static double rounded(double length, Rounding rounding) {
        switch (rounding) {
        case Rounding::nearest_integer: return std::floor(length + 0.5);
        case Rounding::truncate: return std::floor(length);
        case Rounding::one_decimal: return std::floor(length * 10.0 + 0.5) / 10.0;
        case Rounding::none: break;
        }
        return length;
    }
    // Replaces this instance with one built from coordinates (point 0 the
    // depot; real values allowed) and demands (demand[0] is taken as 0): each
    // matrix entry is the Euclidean distance, rounded as `rounding` says,
    // plus the service time. Route slots
    // go back to the default. A matrix too large to hold ends the process
    // with message 7.
    void build(const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<int>& demand, int capacity, double max_route_time,
               int service_time, double best_cost, Rounding rounding);
    // The same for any measure of a leg: entry (i, j), i != j, is
    // rounded(length(i, j)) plus the service time; the diagonal is the service
    // time alone. There are demand.size() - 1 customers; x and y, when not
    // empty, are their coordinates, kept for geometry alone.
    using Leg_Length = std::function<double(int i, int j)>;
    void build(const Leg_Length& length, const std::vector<double>& x, const std::vector<double>& y,
               const std::vector<int>& demand, int capacity, double max_route_time,
               int service_time, double best_cost, Rounding rounding);

    // Replaces this instance with the part of `whole` made of its points
    // `points` (points[0] must be 0, the depot; the others distinct
    // customers), numbered 0..points.size() - 1 in that order: the same
    // limits, demands, coordinates and matrix entries; a private matrix, the
    // default route slots and no best known cost.
    void build_part(const Problem& whole, const std::vector<int>& points);

    friend std::istream& operator>>(std::istream& is, Problem& pbm);
    friend std::ostream& operator<<(std::ostream& os, const Problem& pbm);

private:
    void genDistances(const std::vector<double>& x, const std::vector<double>& y,
                      Rounding rounding);
    // Whether a build from coordinates of n customers computes legs on demand.
    bool on_demand_for(int n) const;
    // The leg from i to j as the table would hold it: the same operations in
    // the same order.
    double leg(int i, int j) const {
        const double dx = _x[j] - _x[i], dy = _y[j] - _y[i];
        const double d = _exact_squares ? std::sqrt(dx * dx + dy * dy)
                                        : std::sqrt(std::pow(dx, 2.0) + std::pow(dy, 2.0));
        return rounded(d, static_cast<Rounding>(_rounding)) + _service_time;
    }
};

// Reads an instance; a malformed file ends the process with a one-line error
// on standard error and status 255.
std::istream& operator>>(std::istream& is, Problem& pbm);
std::ostream& operator<<(std::ostream& os, const Problem& pbm);

} // namespace Varlo

#endif
