#ifndef VARLO_REQ_PROBLEM_HH
#define VARLO_REQ_PROBLEM_HH

#include <iostream>
#include <string>

#include "Quorra/Quorra.hh"

namespace Varlo {

// One capacitated vehicle routing instance with a route-time limit: the depot
// is point 0, customers are points 1..n. The travel-time matrix is computed
// once while reading; every entry carries one service time.
class Problem {
private:
    int _nCustomers;
    int _capacity;
    double** _distance; // n+1 row pointers into one block of (n+1)^2 values
    int _service_time;
    double _maxRouteTime;
    double _best_cost;
    int* _demand;
    unsigned long _revision;

    void genDistances(int* x, int* y);
    void release();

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
    double distance(int i, int j) const { return _distance[i][j]; }
    int demand(int i) const { return _demand[i]; }
    int service_time() const { return _service_time; }
    double best_cost() const { return _best_cost; }

    // Changes whenever the instance's data change (read, assignment), so that
    // a value computed from them can tell whether it is still current.
    unsigned long revision() const { return _revision; }

    // Raw views for the evaluation loop: row i of the matrix, and the demands.
    const double* distance_row(int i) const { return _distance[i]; }
    const int* demands() const { return _demand; }

    // Reads an instance. On a malformed file returns false, leaves this
    // instance as it was and puts "<file_name>: line <k>: <what>" in `error`.
    // A customer count too large to hold ends the process with message 7.
    bool read(std::istream& is, const char* file_name, std::string& error);

    friend std::istream& operator>>(std::istream& is, Problem& pbm);
    friend std::ostream& operator<<(std::ostream& os, const Problem& pbm);
};

// Reads an instance; a malformed file ends the process with a one-line error
// on standard error and status 255.
std::istream& operator>>(std::istream& is, Problem& pbm);
std::ostream& operator<<(std::ostream& os, const Problem& pbm);

} // namespace Varlo

#endif
