#ifndef VARLO_SOLVE_INSTANCE_HH
#define VARLO_SOLVE_INSTANCE_HH

#include <string>

#include "req/Problem.hh"

namespace Varlo {

// What vrp-solve knows of its instance beyond the Problem.
struct Instance_Info {
    std::string name;
    bool vrplib = false;
    int vehicles = 0; // the file's fleet size, 0 when it names none
    bool has_best_known = false;
    double best_known = 0.0;
    std::string best_known_source; // where it came from, for the start line
};

// Loads INSTANCE in either format into `pbm`. The best known cost is the
// Cost line of a .sol beside it (same name, .sol instead of the extension),
// else a numeric COMMENT (VRPLIB) or a positive header value (the program's
// format). The program's format has exact distances only: with `rounding`
// nearest_integer it is refused. False, with a one-line `error`, on any fault.
bool load_instance(const std::string& path, Problem::Rounding rounding, Problem& pbm,
                   Instance_Info& info, std::string& error);

// The value of the "Cost" line of a CVRPLIB solution file; false when the
// file cannot be read or has no numeric Cost line.
bool read_sol_cost(const std::string& path, double& cost);

// The path with its extension (if any) replaced by ".sol".
std::string sol_beside(const std::string& path);

} // namespace Varlo

#endif
