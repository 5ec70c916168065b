#ifndef VARLO_SOLVE_INSTANCE_HH
#define VARLO_SOLVE_INSTANCE_HH

#include <istream>
#include <string>
#include <vector>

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

// Loads INSTANCE in either format into `pbm`, every leg measured as the
// file defines it and then rounded by `rounding`. The best known cost, when
// `best_known_wanted`, is the cost under these distances of the plan in a
// .sol beside it (same name, .sol instead of the extension), which must be
// a feasible plan of the instance; else a numeric COMMENT (VRPLIB) or a
// positive header value (the program's format). The program's format has
// exact distances only: any other rounding is refused. False, with a
// one-line `error`, on any fault.
bool load_instance(const std::string& path, Problem::Rounding rounding, Problem& pbm,
                   Instance_Info& info, std::string& error, bool best_known_wanted = true);

// The same from a stream holding the instance's text, named `path` in
// errors, without looking for a .sol.
bool load_instance_text(std::istream& in, const std::string& path, Problem::Rounding rounding,
                        Problem& pbm, Instance_Info& info, std::string& error);

// The routes of a CVRPLIB solution ("Route #k: c1 c2 ..." lines; others
// ignored), checked to serve every customer 1..n of `pbm` exactly once.
bool read_sol_routes(std::istream& in, const std::string& file, const Problem& pbm,
                     std::vector<std::vector<int>>& routes, std::string& error);

// The travel cost of such a plan under `pbm`'s distances, after checking
// that every route keeps within the capacity and the route-time limit.
bool feasible_plan_cost(const std::vector<std::vector<int>>& routes, const std::string& file,
                        const Problem& pbm, double& cost, std::string& error);

// The value of the "Cost" line of a CVRPLIB solution file; false when the
// file cannot be read or has no numeric Cost line.
bool read_sol_cost(const std::string& path, double& cost);

// The path with its extension (if any) replaced by ".sol".
std::string sol_beside(const std::string& path);

// Route slots: `vehicles` when positive (the option), else the file's fleet,
// else max(16, ceil(1.3 total demand / capacity) + 3). False, with `error`,
// when that default would exceed Problem::kMaxRouteSlots or has no value.
bool choose_route_slots(int vehicles, const Instance_Info& info, const Problem& pbm, int& slots,
                        std::string& error);

} // namespace Varlo

#endif
