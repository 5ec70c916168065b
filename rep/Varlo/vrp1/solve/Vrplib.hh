#ifndef VARLO_SOLVE_VRPLIB_HH
#define VARLO_SOLVE_VRPLIB_HH

#include <istream>
#include <string>
#include <vector>

namespace Varlo {

// A VRPLIB capacitated instance as its file gives it. Nodes keep their file
// numbers 1..dimension; coordinates may be real.
struct Vrplib_Instance {
    std::string name;
    std::string comment;
    int dimension = 0;
    int capacity = 0;
    bool has_distance = false;
    double distance = 0.0; // the route-time limit
    int service_time = 0;
    int vehicles = 0;         // 0: the file names no fleet size
    int depot = 0;            // node number
    std::vector<double> x, y; // by node number; index 0 unused
    std::vector<int> demand;  // by node number; index 0 unused
};

// Reads TYPE (CVRP), DIMENSION, EDGE_WEIGHT_TYPE (EUC_2D), CAPACITY, DISTANCE,
// SERVICE_TIME, VEHICLES, NAME, COMMENT, NODE_COORD_SECTION, DEMAND_SECTION,
// DEPOT_SECTION and EOF. Anything else, and any value it cannot honour, is
// an error: false, with "<file>: line <k>: <what>" (naming the key) in `error`.
bool read_vrplib(std::istream& in, const std::string& file, Vrplib_Instance& out,
                 std::string& error);

// Whether a file's first word is a VRPLIB key rather than a number.
bool looks_like_vrplib(std::istream& in);

} // namespace Varlo

#endif
