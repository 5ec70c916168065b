#ifndef VARLO_REQ_PLAN_REGIONS_HH
#define VARLO_REQ_PLAN_REGIONS_HH

#include <vector>

namespace Varlo {

class Problem;
class Solution;

// Islands that share one plan work on parts of it: whole routes that lie
// together by the polar angle of their centres around the depot
// (decomposition by barycentre angle, Santini, Schneider, Vidal and Vigo
// 2023). A part is named by its customers, so that it keeps its meaning in a
// plan whose routes another island has changed elsewhere.

// The polar angle around the depot of the centre of a route's customers.
double centre_angle(const Problem& pbm, const std::vector<int>& route);

// The customers of each route slot, in tour order.
std::vector<std::vector<int>> routes_of(const Solution& plan);

// The customers of the plan's routes in at most `parts` parts: the used
// routes in the order of their centres' angles from `turn` (radians) on,
// a part closed once it holds max(least, customers / parts) customers. Every
// customer in exactly one part, in route order.
std::vector<std::vector<int>> cut_plan(const Solution& plan, int parts, int least, double turn);

// The slots (0-based, increasing) of the plan's routes that serve any of
// the customers.
std::vector<int> slots_holding(const Solution& plan, const std::vector<int>& customers);

// What merge_part made of a candidate.
enum class Region_Merge {
    taken,
    not_better,   // its routes of the part cost no less than the plan's
    not_closed,   // its routes (or the plan's) of the part serve other customers too
    not_feasible, // one of its routes of the part breaks a limit
    no_room,      // its routes of the part do not fit in the plan's free slots
    not_a_plan,   // not a tour of the plan's instance
};

// The plan takes the candidate's routes of the part when they serve the
// part's customers and no others, keep the capacity and the route-time
// limit, fit in the slots the plan's routes of the part free and the empty
// ones, and cost less. Only the routes of the part (and the slots they free
// or fill) are priced; `saving` is what the plan's fitness gains (0 unless
// taken). The other routes keep their slots.
Region_Merge merge_part(Solution& plan, const Solution& candidate, const std::vector<int>& part,
                        double& saving);

// The part's routes as a plan of `sub`, the problem that Problem::build_part
// makes of `points` (the depot, then the part's customers): customer
// points[i] is i there. Its route slots must hold the part's routes.
void part_routes(const Solution& plan, const std::vector<int>& points, Solution& sub_plan);

// The plan's routes that serve points[1..] replaced by the sub-plan's (in
// the points' numbering), into the slots they free and the empty ones; the
// other routes keep their slots. False, the plan unchanged, when the
// sub-plan's routes do not fit or the plan's routes serve others too.
bool put_part(Solution& plan, const std::vector<int>& points, const Solution& sub_plan);

// The settings of a part's own genetic search (islands that share one plan).
extern const char* const kRegionConfiguration;

} // namespace Varlo

#endif
