/*
 * Cuts a plan into groups of whole routes and puts changed groups back into it. routes_of() turns
 * the flat tour into one customer list per slot, merging and replacing work on those lists, and
 * write_routes() flattens them again. A part is a set of customers: part_slots() finds its routes
 * in a given plan and tells whether they serve nobody else, the condition for exchanging them. A
 * part can also become a smaller problem with its own numbering, whose plan put_part() translates
 * back through `points`. Route_Region_Rules offers all this through the Region_Rules interface.
 */
#include "req/Plan_Regions.hh"

#include <algorithm>
#include <cmath>

#include "pro/Region_Rules.hh"
#include "req/Problem.hh"
#include "req/Route_Cost.hh"
#include "req/Solution.hh"
#include "req/Tour_Routes.hh"

namespace Varlo {

namespace {

const double kTwoPi = 6.283185307179586;

struct Route_Figures {
    double travel = 0.0;
    // Summed wider than int, since the int demands of a long route may add up past its range.
    long long load = 0;
};

// The walk starts at the depot and closes back to it, so k customers make k + 1 legs.
Route_Figures figures_of(const Problem& pbm, const std::vector<int>& route) {
    Route_Figures f;
    int last = 0;
    for (int v : route) {
        f.travel += pbm.distance(last, v);
        f.load += pbm.demands()[v];
        last = v;
    }
    f.travel += pbm.distance(last, 0);
    return f;
}

// The slots whose routes serve a customer of the part, and whether each of
// them serves only such customers.
bool part_slots(const std::vector<std::vector<int>>& routes, const std::vector<char>& in_part,
                std::vector<int>& slots) {
    bool closed = true;
    for (int r = 0; r < static_cast<int>(routes.size()); r++) {
        int inside = 0;
        for (int v : routes[r])
            inside += in_part[v] ? 1 : 0;
        // A route without a customer of the part has no say in the answer; unless skipped here, a
        // non-empty one would turn `closed` false.
        if (inside == 0)
            continue;
        slots.push_back(r);
        closed = closed && inside == static_cast<int>(routes[r].size());
    }
    return closed;
}

// Customers are written as they are and the gap after route r as n + 1 + r, with none after the
// last. For n = 5, the routes {3, 1}, {}, {2, 4, 5} become 3 1 6 7 2 4 5. `routes` needs one entry
// per slot, empty ones included, or the tour is not filled exactly.
void write_routes(Solution& plan, const std::vector<std::vector<int>>& routes) {
    const int n = plan.pbm().nCustomers();
    int p = 0;
    for (std::size_t r = 0; r < routes.size(); r++) {
        for (int v : routes[r])
            plan.pos(p++) = v;
        if (r + 1 < routes.size())
            plan.pos(p++) = n + 1 + static_cast<int>(r);
    }
}

// The routes of the old slots out, the new ones into the slots freed and
// the empty ones (lowest first); false, the plan unchanged, without room.
bool replace_routes(Solution& plan, std::vector<std::vector<int>>& mine,
                    const std::vector<int>& old_slots,
                    const std::vector<std::vector<int>>& routes) {
    // The old slots hold customers, so none of them turns up again among the empty ones added
    // below.
    std::vector<int> free_slots = old_slots;
    for (int r = 0; r < static_cast<int>(mine.size()); r++)
        if (mine[r].empty())
            free_slots.push_back(r);
    // Tested before anything is cleared, which is what leaves the plan unchanged on failure.
    if (free_slots.size() < routes.size())
        return false;
    std::sort(free_slots.begin(), free_slots.end());
    for (int r : old_slots)
        mine[r].clear();
    // Old slots 1 and 4 with the empty slot 2 give 1, 2, 4: two new routes go into 1 and 2, and
    // slot 4 ends up empty.
    for (std::size_t k = 0; k < routes.size(); k++)
        mine[free_slots[k]] = routes[k];
    write_routes(plan, mine);
    return true;
}

// Indexed by customer number, entry 0 staying unset for the depot. Numbers outside 1..n are passed
// over, so a caller that must refuse them has to test for them itself.
std::vector<char> mask_of(int n, const std::vector<int>& customers) {
    std::vector<char> in_part(static_cast<std::size_t>(n) + 1, 0);
    for (int v : customers)
        if (v >= 1 && v <= n)
            in_part[v] = 1;
    return in_part;
}

} // namespace

double centre_angle(const Problem& pbm, const std::vector<int>& route) {
    double x = 0.0, y = 0.0;
    for (int v : route) {
        // The sum of the offsets points the same way as their mean, so there is no need to divide
        // by the number of customers.
        x += pbm.x(v) - pbm.x(0);
        y += pbm.y(v) - pbm.y(0);
    }
    return std::atan2(y, x);
}

std::vector<std::vector<int>> routes_of(const Solution& plan) {
    const int n = plan.pbm().nCustomers();
    // One route is open from the start and each separator opens the next, so empty slots appear as
    // empty lists and an index here is the slot number.
    std::vector<std::vector<int>> routes(1);
    for (unsigned int i = 0; i < plan.dimension(); i++) {
        const int v = plan.pos(static_cast<int>(i));
        if (is_customer(v, n))
            routes.back().push_back(v);
        else
            routes.emplace_back();
    }
    return routes;
}

std::vector<std::vector<int>> cut_plan(const Solution& plan, int parts, int least, double turn) {
    const Problem& pbm = plan.pbm();
    const std::vector<std::vector<int>> routes = routes_of(plan);
    std::vector<std::pair<double, int>> around; // (angle from the turn, slot)
    for (int r = 0; r < static_cast<int>(routes.size()); r++)
        if (!routes[r].empty()) {
            // fmod keeps the sign of its first argument, so negative results are shifted into one
            // full turn: a centre at -3.0 with turn 1.0 gives -4.0, then about 2.28.
            double a = std::fmod(centre_angle(pbm, routes[r]) - turn, kTwoPi);
            around.emplace_back(a < 0.0 ? a + kTwoPi : a, r);
        }
    std::sort(around.begin(), around.end());
    parts = std::max(1, parts);
    // Rounded up: 100 customers in 3 parts give a share of 34, unless `least` is larger.
    const int share = std::max(least, (pbm.nCustomers() + parts - 1) / parts);
    std::vector<std::vector<int>> cut(1);
    for (const std::pair<double, int>& entry : around) {
        // A part is closed only when another route arrives, so it may exceed its share by part of
        // a route, and the last allowed part takes all that remains. A plan without customers
        // gives one empty part.
        if (static_cast<int>(cut.back().size()) >= share && static_cast<int>(cut.size()) < parts)
            cut.emplace_back();
        const std::vector<int>& route = routes[entry.second];
        cut.back().insert(cut.back().end(), route.begin(), route.end());
    }
    // A last part below half its share joins the one before.
    if (cut.size() > 1 && 2 * static_cast<int>(cut.back().size()) < share) {
        // With a share of 34, a last part of 16 customers is joined to the one before, while one
        // of 17 stands.
        cut[cut.size() - 2].insert(cut[cut.size() - 2].end(), cut.back().begin(), cut.back().end());
        cut.pop_back();
    }
    return cut;
}

std::vector<int> slots_holding(const Solution& plan, const std::vector<int>& customers) {
    std::vector<int> slots;
    part_slots(routes_of(plan), mask_of(plan.pbm().nCustomers(), customers), slots);
    return slots;
}

void part_routes(const Solution& plan, const std::vector<int>& points, Solution& sub_plan) {
    const int n = plan.pbm().nCustomers();
    const int m = sub_plan.pbm().nCustomers();
    // The inverse of `points`: from a customer of the whole plan to its number in the part.
    std::vector<int> number(static_cast<std::size_t>(n) + 1, 0);
    for (std::size_t i = 1; i < points.size(); i++)
        number[points[i]] = static_cast<int>(i);
    const std::vector<std::vector<int>> routes = routes_of(plan);
    std::vector<int> slots;
    part_slots(routes, mask_of(n, std::vector<int>(points.begin() + 1, points.end())), slots);
    int p = 0, separator = m + 1;
    for (std::size_t k = 0; k < slots.size(); k++) {
        if (k > 0)
            sub_plan.pos(p++) = separator++;
        for (int v : routes[slots[k]])
            sub_plan.pos(p++) = number[v];
    }
    // The separators left over go to the end as empty routes. With points {0, 4, 7, 2}, routes {4,
    // 7} and {2}, and a sub-plan of three slots, the tour is 1 2 4 3 5.
    while (p < static_cast<int>(sub_plan.dimension()))
        sub_plan.pos(p++) = separator++;
}

bool put_part(Solution& plan, const std::vector<int>& points, const Solution& sub_plan) {
    const int n = plan.pbm().nCustomers();
    std::vector<std::vector<int>> mine = routes_of(plan);
    std::vector<int> old_slots;
    if (!part_slots(mine, mask_of(n, std::vector<int>(points.begin() + 1, points.end())),
                    old_slots))
        return false;
    std::vector<std::vector<int>> routes;
    for (const std::vector<int>& route : routes_of(sub_plan))
        if (!route.empty()) {
            routes.emplace_back();
            // The sub-plan's customer v is points[v] in the whole plan.
            for (int v : route)
                routes.back().push_back(points[v]);
        }
    return replace_routes(plan, mine, old_slots, routes);
}

Region_Merge merge_part(Solution& plan, const Solution& candidate, const std::vector<int>& part,
                        double& saving) {
    saving = 0.0;
    const Problem& pbm = plan.pbm();
    const int n = pbm.nCustomers();
    // These tests come first because the later steps use the tour's entries and the part's
    // customers as indices.
    if (candidate.dimension() != plan.dimension() || !candidate.is_permutation())
        return Region_Merge::not_a_plan;
    for (int v : part)
        if (v < 1 || v > n)
            return Region_Merge::not_a_plan;
    const std::vector<char> in_part = mask_of(n, part);
    std::vector<std::vector<int>> mine = routes_of(plan);
    const std::vector<std::vector<int>> theirs = routes_of(candidate);
    std::vector<int> old_slots, new_slots;
    // Both plans have to be closed on the part: then the two sets of routes serve the same
    // customers, and exchanging them neither loses nor doubles one.
    if (!part_slots(mine, in_part, old_slots) || !part_slots(theirs, in_part, new_slots))
        return Region_Merge::not_closed;

    const Route_Cost rules(pbm);
    double before = 0.0, after = 0.0;
    for (int r : old_slots)
        before += figures_of(pbm, mine[r]).travel;
    for (int r : new_slots) {
        const Route_Figures f = figures_of(pbm, theirs[r]);
        // One route over a limit refuses the whole candidate; nothing is taken in pieces.
        if (rules.load_excess(f.load) > 0 || rules.time_excess(f.travel) > 0.0)
            return Region_Merge::not_feasible;
        after += f.travel;
    }
    // The fitness charges an empty slot the matrix's diagonal (a service
    // time): a slot the candidate frees costs that, one it fills no longer.
    after += (static_cast<double>(old_slots.size()) - static_cast<double>(new_slots.size())) *
             pbm.distance(0, 0);
    // With a service time of 10, two routes of 100 in total replaced by one of 90 leave `after` at
    // 90 + 10 = 100, no gain. The margin keeps mere rounding differences from passing as one.
    if (!(after < before - kImprovement))
        return Region_Merge::not_better;

    std::vector<std::vector<int>> routes;
    for (int r : new_slots)
        routes.push_back(theirs[r]);
    // The last test that can fail, and the first step that writes to the plan.
    if (!replace_routes(plan, mine, old_slots, routes))
        return Region_Merge::no_room;
    saving = before - after;
    return Region_Merge::taken;
}

} // namespace Varlo

namespace Varlo {

// The genetic search of the islands' own configuration for plans of a few
// hundred customers (run/islands.cfg): a part is such a plan.
const char* const kRegionConfiguration = "General\n"
                                         "1\n"
                                         "100000\n"
                                         "50\n"
                                         "40\n"
                                         "1\n"
                                         "0\n"
                                         "Selections\n"
                                         "7 2\n"
                                         "8 500\n"
                                         "Intra-Operators\n"
                                         "3 1.0\n"
                                         "6 1.0\n"
                                         "7 1.0 20 1\n"
                                         "9 0.5 0.2\n"
                                         "LAN-configuration\n"
                                         "10\n"
                                         "0\n"
                                         "1\n";

namespace {

// The fitness gains what the travel saves: both plans keep every limit.
class Route_Region_Rules : public Region_Rules {
public:
    std::vector<std::vector<int>> cut(const Solution& plan, int parts, int least,
                                      double turn) const override {
        return cut_plan(plan, parts, least, turn);
    }
    bool merge(Solution& plan, const Solution& candidate, const std::vector<int>& part,
               double& gain) const override {
        return merge_part(plan, candidate, part, gain) == Region_Merge::taken;
    }
    bool part_instance(const Solution& plan, const std::vector<int>& part, int spare, Problem& sub,
                       std::vector<int>& points) const override {
        const int n = plan.pbm().nCustomers();
        const std::vector<std::vector<int>> routes = routes_of(plan);
        std::vector<int> slots;
        if (part.empty() || !part_slots(routes, mask_of(n, part), slots))
            return false;
        // Entry 0 is the depot, as build_part() demands; the customers follow in the order of
        // their routes.
        points.assign(1, 0);
        for (int r : slots)
            points.insert(points.end(), routes[r].begin(), routes[r].end());
        sub.build_part(plan.pbm(), points);
        // Must follow build_part(), which sets the slot count back to the default. The used slots
        // plus `spare` leave room for the part's present routes when `spare` is not negative.
        sub.route_slots(static_cast<int>(slots.size()) + spare);
        return true;
    }
    void part_routes(const Solution& plan, const std::vector<int>& points,
                     Solution& sub_plan) const override {
        // The namespace has to be named: the member hides the free function, and an unqualified
        // call would call itself without end.
        Varlo::part_routes(plan, points, sub_plan);
    }
    bool put_part(Solution& plan, const std::vector<int>& points,
                  const Solution& sub_plan) const override {
        return Varlo::put_part(plan, points, sub_plan);
    }
    const char* region_configuration() const override { return kRegionConfiguration; }
};

} // namespace

// Allocated with new and not kept here, so deleting it falls to the caller.
Region_Rules* make_region_rules() { return new Route_Region_Rules(); }

} // namespace Varlo
