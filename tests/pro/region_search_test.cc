// An island's population of its part's own (plan sharing, search 1): the
// part becomes an instance of its own, its first parent the part as the
// plan has it, and what a generation finds goes back into the whole plan
// with every other route where it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "../req/random_instance.hh"
#include "pro/Region_Rules.hh"
#include "pro/Region_Search.hh"
#include "req/Plan_Regions.hh"
#include "req/Route_Split.hh"
#include "req/Solution.hh"

using namespace Varlo;

namespace {

// Seeds both C generators, so a seed stands for one fixed plan. The random tour is then cut into
// routes by Route_Split.
Solution split_plan(const Problem& pbm, unsigned seed) {
    srand48(seed);
    srand(seed);
    Solution sol(pbm);
    sol.randomize();
    Route_Split split;
    split.split(sol);
    return sol;
}

// The routes of the slots, as they are.
std::vector<std::vector<int>> routes_at(const Solution& plan, const std::vector<int>& slots) {
    const std::vector<std::vector<int>> routes = routes_of(plan);
    std::vector<std::vector<int>> kept;
    for (int slot : slots)
        kept.push_back(routes[slot]);
    return kept;
}

std::vector<int> other_slots(const Solution& plan, const std::vector<int>& part) {
    // The binary search below needs these slots in ascending order.
    const std::vector<int> inside = slots_holding(plan, part);
    std::vector<int> outside;
    for (int r = 0; r < static_cast<int>(routes_of(plan).size()); r++)
        if (!std::binary_search(inside.begin(), inside.end(), r))
            outside.push_back(r);
    return outside;
}

TEST(RegionSearch, ImprovesThePartAloneAndNeverWorsensThePlan) {
    Problem pbm = Random_Instance{200, 50, 1e30, 1}.make(240, 31);
    // 240 customers at five to a route make 48 slots. They are set before the plan is made from
    // the instance.
    pbm.route_slots(240 / 5);
    const Solution plan = split_plan(pbm, 32);
    ASSERT_TRUE(plan.feasible());
    const std::vector<std::vector<int>> parts = cut_plan(plan, 3, 60, 0.5);
    ASSERT_EQ(parts.size(), 3u);
    // The middle one of three parts, so there are routes outside it that must stay as they are.
    const std::vector<int>& part = parts[1];
    const std::vector<int> outside = other_slots(plan, part);

    // Declared before the search that is built from it, so it is destroyed after the search.
    std::unique_ptr<Region_Rules> rules(make_region_rules());
    Region_Search search(*rules);
    ASSERT_TRUE(search.begin(plan, part));
    ASSERT_TRUE(search.active());

    double fitness = plan.fitness();
    bool improved = false;
    for (int generation = 0; generation < 30; generation++) {
        // A generation that finds nothing better returns false and leaves nothing new to check.
        if (!search.step())
            continue;
        improved = true;
        const Solution& now = search.plan();
        ASSERT_TRUE(now.is_permutation());
        EXPECT_TRUE(now.feasible());
        // Compared with the last improved plan and not the first one, so each reported step must
        // be a strict gain.
        EXPECT_GT(now.fitness(), fitness);
        fitness = now.fitness();
        // Compared by slot number with the starting plan, so an outside route that merely moved to
        // another slot would fail as well.
        EXPECT_EQ(routes_at(now, outside), routes_at(plan, outside))
            << "a route outside the part changed";
    }
    EXPECT_TRUE(improved) << "thirty generations of a random plan's part found nothing";
    search.end();
    EXPECT_FALSE(search.active());
    // An ended search may still be stepped; it reports no improvement.
    EXPECT_FALSE(search.step());
}

TEST(RegionSearch, RefusesAPartWhoseRoutesServeOthersToo) {
    Problem pbm = Random_Instance{200, 50, 1e30, 1}.make(120, 41);
    pbm.route_slots(120 / 5);
    const Solution plan = split_plan(pbm, 42);
    const std::vector<std::vector<int>> routes = routes_of(plan);
    std::vector<int> part;
    for (const std::vector<int>& route : routes)
        if (route.size() >= 2) {
            // The route serves at least one more customer that is not in the part, so the part
            // cannot be taken out as whole routes.
            part.push_back(route[0]); // half a route's customers only
            break;
        }
    ASSERT_FALSE(part.empty());
    std::unique_ptr<Region_Rules> rules(make_region_rules());
    Region_Search search(*rules);
    EXPECT_FALSE(search.begin(plan, part));
    EXPECT_FALSE(search.active());
}

} // namespace
