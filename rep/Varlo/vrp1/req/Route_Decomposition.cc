/*
 * Takes a group of routes out of a plan, searches it as a smaller problem and writes the result
 * back into the same slots. In improve(), group_of picks the slots, points_of lists the depot and
 * their customers, build_part and part_plan make the problem and its starting plan, and merge
 * translates the routes found. The steps agree through order alone: a customer's number in the
 * part is its index in the points list, and the k-th part route belongs to the k-th slot. So the
 * same slots and points must serve throughout, and the plan must not change before merge.
 */
#include "req/Route_Decomposition.hh"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "Quorra/deadline.hh"
#include "Quorra/fatal.hh"
#include "Quorra/random.hh"
#include "pro/Direction.hh"
#include "req/Line_Rest.hh"
#include "req/Plan_Regions.hh"

namespace Varlo {

const char* const kDecompositionFigures =
    "what follows the probability is a comment or one or two positive numbers "
    "(customers, rounds), then optionally 0 or 1 (SWAP* in the part's local search)";

namespace {

// Margin for accepting a round and for merging at all, so that rounding differences do not count
// as gains.
const double kImprovement = 1e-6;
const int kLongestReversal = 30;

// Whether a slot may take part: any, without a focus.
bool allowed(const std::vector<int>& within, int slot) {
    // The binary search needs the slots in increasing order.
    return within.empty() || std::binary_search(within.begin(), within.end(), slot);
}

// Reverses 2 to kLongestReversal neighbouring entries in place. Separators are entries too, so
// customers can change routes: with 3 customers and separator 4, reversing the last three entries
// of 1 2 4 3 gives 1 3 4 2, and routes {1,2} and {3} become {1,3} and {2}.
void reverse_segment(Solution& sol) {
    const int length = static_cast<int>(sol.dimension());
    if (length < 2)
        return;
    const int longest = std::min(kLongestReversal, length);
    const int size = rand_int(2, static_cast<float>(longest));
    const int start = rand_int(0, static_cast<float>(length - size));
    int* t = sol.routes().get_first();
    std::reverse(t + start, t + start + size);
}

} // namespace

Route_Decomposition::Route_Decomposition()
    : Intra_Operator(8), _customers(kDefaultCustomers), _rounds(kDefaultRounds) {
    probability = new float[1]{0.0f};
}

Route_Decomposition::~Route_Decomposition() { delete[] probability; }

void Route_Decomposition::execute(Rarray<Solution*>& sols) const {
    each_drawn(sols, [this](Solution& sol) { improve(sol); });
}

void Route_Decomposition::setup(char* line) {
    setup_probability(line, __PRETTY_FUNCTION__);
    Line_Rest rest(after_probability(line));
    int figures[2] = {kDefaultCustomers, kDefaultRounds};
    // Numbers are taken greedily: "200 1" after the probability means 200 customers and 1 round,
    // so the SWAP* flag can only follow both figures.
    for (int k = 0; k < 2 && !rest.at_end(); k++)
        if (!rest.positive(figures[k]))
            fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kDecompositionFigures);
    bool swap_star = false;
    if (!rest.at_end() && (!rest.flag(swap_star) || !rest.at_end()))
        fatal_condition("Varlo.req", __PRETTY_FUNCTION__, kDecompositionFigures);
    _customers = figures[0];
    _rounds = figures[1];
    _search.vary(Island_Setting::swap_star, swap_star ? 1 : 0);
}

void Route_Decomposition::RefreshState(const StateCenter& _sc) const { save_probability(_sc); }

void Route_Decomposition::UpdateFromState(const StateCenter& _sc) { load_probability(_sc); }

// Stores slot numbers of this plan, not customers. improve() applies them to the solution it is
// given, so the part's routes must still lie in those slots there.
void Route_Decomposition::focus(const Solution& plan, const std::vector<int>& part) {
    _focus = slots_holding(plan, part);
}

void Route_Decomposition::unfocus() { _focus.clear(); }

std::vector<int> Route_Decomposition::group_of(const Solution& sol, int first, int customers,
                                               const std::vector<int>& within) {
    const Problem& pbm = sol.pbm();
    const std::vector<std::vector<int>> routes = routes_of(sol);
    std::vector<std::pair<double, int>> around; // (angle of the centre, slot)
    for (int r = 0; r < static_cast<int>(routes.size()); r++) {
        if (routes[r].empty() || !allowed(within, r))
            continue;
        around.emplace_back(centre_angle(pbm, routes[r]), r);
    }
    std::sort(around.begin(), around.end());
    std::vector<int> slots;
    const int used = static_cast<int>(around.size());
    int held = 0;
    // Walks round the circle by the modulo. With three used routes of 4, 5 and 6 customers in
    // angle order, first = 2 and customers = 9, it takes the 6, wraps to the 4 and stops at 10.
    // With no used route the body never runs, so there is no division by zero.
    for (int k = 0; k < used && held < customers; k++) {
        const int r = around[(first + k) % used].second;
        slots.push_back(r);
        held += static_cast<int>(routes[r].size());
    }
    std::sort(slots.begin(), slots.end());
    return slots;
}

std::vector<int> Route_Decomposition::points_of(const Solution& sol,
                                                const std::vector<int>& slots) {
    const std::vector<std::vector<int>> routes = routes_of(sol);
    std::vector<int> points{0};
    for (int r : slots)
        points.insert(points.end(), routes[r].begin(), routes[r].end());
    return points;
}

void Route_Decomposition::part_plan(const Solution& sol, const std::vector<int>& slots,
                                    Solution& part) {
    const std::vector<std::vector<int>> routes = routes_of(sol);
    const int m = part.pbm().nCustomers();
    int p = 0, next = 1;
    for (std::size_t k = 0; k < slots.size(); k++) {
        // Customers are numbered consecutively, as points_of listed them. Slots holding {7,3} and
        // {9} give points {0,7,3,9} and the tour 1 2 4 3, where 4 is the separator m + 1.
        for (std::size_t i = 0; i < routes[slots[k]].size(); i++)
            part.pos(p++) = next++;
        if (k + 1 < slots.size())
            part.pos(p++) = m + 1 + static_cast<int>(k);
    }
    QUORRA_CHECK("Varlo.req", p == static_cast<int>(part.dimension()) && next == m + 1);
}

bool Route_Decomposition::merge(Solution& sol, const std::vector<int>& slots,
                                const std::vector<int>& points, const Solution& part) {
    const std::vector<std::vector<int>> mine = routes_of(sol);
    const std::vector<std::vector<int>> theirs = routes_of(part);
    QUORRA_CHECK("Varlo.req", theirs.size() == slots.size());
    const double before = sol.fitness();
    const int n = sol.pbm().nCustomers();
    // The routes and the tour are copied before the first write, because the loop below overwrites
    // the tour it reads from.
    std::vector<int> old(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
    std::vector<int> replaced(mine.size(), -1);
    for (std::size_t k = 0; k < slots.size(); k++)
        replaced[slots[k]] = static_cast<int>(k);
    int p = 0, r = 0;
    auto write_route = [&](int slot) {
        if (replaced[slot] < 0) {
            for (int v : mine[slot])
                sol.pos(p++) = v;
            return;
        }
        for (int v : theirs[replaced[slot]])
            sol.pos(p++) = points[v];
    };
    // Only separators matter here: each closes the route before it and keeps its own value and
    // order. The last route has no separator after it and is written after the loop.
    for (int v : old) {
        if (v >= 1 && v <= n)
            continue;
        write_route(r++);
        sol.pos(p++) = v;
    }
    write_route(r);
    if (at_least_as_good(sol.pbm().direction(), sol.fitness(), before))
        return true;
    std::copy(old.begin(), old.end(), sol.routes().get_first());
    return false;
}

void Route_Decomposition::improve(Solution& sol) const {
    const Problem& pbm = sol.pbm();
    if (!pbm.has_coordinates() || pbm.nCustomers() < 2 || deadline_passed())
        return;
    int used = 0;
    const std::vector<std::vector<int>> routes = routes_of(sol);
    // Counts by the same test as group_of, so that the draw below covers exactly the routes it
    // will order.
    for (int r = 0; r < static_cast<int>(routes.size()); r++)
        used += routes[r].empty() || !allowed(_focus, r) ? 0 : 1;
    if (used == 0)
        return;
    const int first = rand_int(0, static_cast<float>(used - 1));
    const std::vector<int> slots = group_of(sol, first, _customers, _focus);
    const std::vector<int> points = points_of(sol, slots);
    if (points.size() < 3)
        return;
    Problem part_pbm;
    part_pbm.build_part(pbm, points);
    // Must come before the part's solutions are made, since they keep the size they were built
    // with and part_plan fills one route per slot.
    part_pbm.route_slots(static_cast<int>(slots.size()));
    Solution best(part_pbm);
    part_plan(sol, slots, best);
    const double start = best.fitness();
    _search.improve(best);
    Solution trial(part_pbm);
    // A deadline ends the rounds early, but the best plan found so far can still be merged.
    for (int round = 0; round < _rounds && !deadline_passed(); round++) {
        trial = best;
        reverse_segment(trial);
        _search.improve(trial);
        if (better_by(part_pbm.direction(), trial.fitness(), best.fitness(), kImprovement))
            best = trial;
    }
    if (better_by(part_pbm.direction(), best.fitness(), start, kImprovement))
        merge(sol, slots, points, best);
}

std::ostream& operator<<(std::ostream& os, const Route_Decomposition& op) {
    return os << static_cast<const Intra_Operator&>(op);
}

} // namespace Varlo
