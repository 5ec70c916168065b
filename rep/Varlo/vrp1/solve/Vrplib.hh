#ifndef VARLO_SOLVE_VRPLIB_HH
#define VARLO_SOLVE_VRPLIB_HH

#include <istream>
#include <string>
#include <vector>

namespace Varlo {

// How the file measures an edge (EDGE_WEIGHT_TYPE).
enum class Edge_Weight { euc_2d, ceil_2d, geo, att, explicit_weights };
// How an EDGE_WEIGHT_SECTION lists its numbers (EDGE_WEIGHT_FORMAT).
enum class Weight_Format {
    none,
    function,
    full_matrix,
    lower_row,
    lower_diag_row,
    upper_row,
    upper_diag_row
};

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
    int vehicles = 0; // 0: the file names no fleet size
    int depot = 0;    // node number
    Edge_Weight edge_weight = Edge_Weight::euc_2d;
    Weight_Format weight_format = Weight_Format::none;
    // NODE_COORD_SECTION, and DISPLAY_DATA_SECTION; by node number, index 0
    // unused. With explicit weights they serve pictures only.
    bool has_coordinates = false;
    std::vector<double> x, y;
    bool has_display = false;
    std::vector<double> display_x, display_y;
    std::vector<double> weights; // EDGE_WEIGHT_SECTION in file order
    std::vector<int> demand;     // by node number; index 0 unused
};

// Reads TYPE (CVRP), DIMENSION, EDGE_WEIGHT_TYPE (EUC_2D, CEIL_2D, GEO, ATT,
// EXPLICIT), EDGE_WEIGHT_FORMAT (FUNCTION, FULL_MATRIX, LOWER_ROW,
// LOWER_DIAG_ROW, UPPER_ROW, UPPER_DIAG_ROW), NODE_COORD_TYPE,
// DISPLAY_DATA_TYPE, CAPACITY, DISTANCE, SERVICE_TIME, VEHICLES, NAME,
// COMMENT, NODE_COORD_SECTION, DISPLAY_DATA_SECTION, EDGE_WEIGHT_SECTION,
// DEMAND_SECTION, DEPOT_SECTION and EOF. Anything else, and any value it
// cannot honour, is an error: false, with "<file>: line <k>: <what>" (naming
// the key) in `error`. Sizes are checked against what the file's bytes can
// describe before anything is allocated for them.
bool read_vrplib(std::istream& in, const std::string& file, Vrplib_Instance& out,
                 std::string& error);

// The length of the edge between nodes a and b (1..dimension, a != b) as
// TSPLIB defines the file's EDGE_WEIGHT_TYPE: EUC_2D exact (rounding is the
// caller's convention), CEIL_2D, GEO and ATT integers, EXPLICIT the weight.
double edge_length(const Vrplib_Instance& v, int a, int b);

// No edge of the instance is longer than this (a bound, not the longest).
double longest_leg_bound(const Vrplib_Instance& v);

// Whether a file's first word is a VRPLIB key rather than a number.
bool looks_like_vrplib(std::istream& in);

} // namespace Varlo

#endif
