// Process 0's side of islands that share one plan, in one process (orders
// on no communicator travel nowhere): each island's part is a part of the
// cut, an island's better routes for its part go into the plan, and the
// fitness the coordinator keeps by adding the gains is the plan's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../req/random_instance.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Region_Orders.hh"
#include "pro/Send_Pool.hh"
#include "pro/Shared_Plan.hh"
#include "req/Plan_Regions.hh"
#include "req/Route_Decomposition.hh"
#include "req/Route_Split.hh"
#include "req/Solution.hh"

using namespace Varlo;

namespace {

Plan_Sharing sharing(const char* text) {
    Plan_Sharing settings(Direction::maximize);
    std::string s(text);
    settings.setup(&s[0]);
    return settings;
}

Problem random_problem(int n, unsigned seed) {
    Problem pbm = Random_Instance{200, 50, 1e30, 1}.make(n, seed);
    pbm.route_slots(n / 6);
    return pbm;
}

Solution split_plan(const Problem& pbm, unsigned seed) {
    srand48(seed);
    srand(seed);
    Solution sol(pbm);
    sol.initialize();
    Route_Split split;
    split.split(sol);
    return sol;
}

// What island `island` would report: the plan with its part improved by the
// focused decomposition.
Solution improved_part(const Solution& plan, const std::vector<int>& part) {
    Route_Decomposition op;
    std::string line = "8 1 60 3";
    op.setup(&line[0]);
    op.focus(plan, part);
    Solution sol(plan);
    for (int k = 0; k < 8; k++)
        op.improve(sol);
    return sol;
}

// The plan's routes that serve the customers, whatever their slots, in order.
std::vector<std::vector<int>> routes_in(const Solution& plan, const std::vector<int>& customers) {
    const std::vector<std::vector<int>> routes = routes_of(plan);
    std::vector<std::vector<int>> found;
    for (int slot : slots_holding(plan, customers))
        found.push_back(routes[slot]);
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SharedPlan, IslandsBetterPartsGoIntoThePlanAndItsFitnessStaysTheTrueOne) {
    const Problem pbm = random_problem(300, 21);
    const Plan_Sharing settings = sharing("1 1000 40");
    Send_Pool pool(MPI_COMM_NULL);
    Region_Orders orders(pool, MPI_COMM_NULL, 4);
    Shared_Plan shared(pbm, settings, 4);
    shared.begin_trial();
    EXPECT_TRUE(shared.due()) << "a trial's first orders are due at once";
    EXPECT_FALSE(shared.active());
    EXPECT_TRUE(shared.part_of(1).empty());

    const Solution best = split_plan(pbm, 21);
    ASSERT_FALSE(shared.take(1, best)) << "no part before the first orders";
    shared.send_orders(best, best.fitness(), orders);
    EXPECT_TRUE(shared.active());
    EXPECT_FALSE(shared.due()) << "the period has not passed";
    ASSERT_EQ(shared.parts(), 3);
    const std::vector<std::vector<int>> cut = cut_plan(best, 3, 40, 0.0);
    for (int island = 1; island <= 3; island++)
        EXPECT_EQ(shared.part_of(island), cut[island - 1]) << "island " << island;

    // Islands 2 and 3 improve their parts; each report changes only its own.
    const Solution report2 = improved_part(best, shared.part_of(2));
    const Solution report3 = improved_part(best, shared.part_of(3));
    ASSERT_GT(report2.fitness(), best.fitness());
    ASSERT_GT(report3.fitness(), best.fitness());
    EXPECT_TRUE(shared.take(2, report2));
    EXPECT_NEAR(shared.plan().fitness(), report2.fitness(), 1e-6);
    EXPECT_NEAR(shared.fitness(), shared.plan().fitness(), 1e-6);
    EXPECT_TRUE(shared.take(3, report3));
    EXPECT_TRUE(shared.plan().is_permutation());
    EXPECT_NEAR(shared.fitness(), shared.plan().fitness(), 1e-6);
    // Both gains, to the last digit the sums allow.
    EXPECT_NEAR(shared.fitness() - best.fitness(),
                (report2.fitness() - best.fitness()) + (report3.fitness() - best.fitness()), 1e-6);
    // The reports' routes of their parts, the plan's own routes of island 1's.
    for (int island : {1, 2, 3}) {
        const Solution& from = island == 1 ? best : island == 2 ? report2 : report3;
        EXPECT_EQ(routes_in(shared.plan(), shared.part_of(island)),
                  routes_in(from, shared.part_of(island)))
            << "island " << island;
    }

    // The same report again, and island 1's report of an untouched part, gain nothing.
    const double fitness = shared.fitness();
    EXPECT_FALSE(shared.take(2, report2));
    EXPECT_FALSE(shared.take(1, report3));
    EXPECT_FALSE(shared.take(0, report3)) << "process 0 has no part";
    EXPECT_EQ(shared.fitness(), fitness);

    // The next orders cut the better plan from another turn.
    shared.send_orders(shared.plan(), shared.fitness(), orders);
    EXPECT_EQ(shared.parts(), 3);
    std::vector<std::vector<int>> second;
    for (int island = 1; island <= 3; island++)
        second.push_back(shared.part_of(island));
    EXPECT_NE(second, cut_plan(shared.plan(), 3, 40, 0.0)) << "the cut did not turn";

    // A report that answers the orders before (the island had not taken the
    // new ones yet) still merges its old part.
    const std::vector<int> old_part = cut[0];
    ASSERT_NE(shared.part_of(1), old_part);
    const Solution late = improved_part(shared.plan(), old_part);
    ASSERT_GT(late.fitness(), shared.plan().fitness());
    EXPECT_TRUE(shared.take(1, late));
    EXPECT_NEAR(shared.fitness(), shared.plan().fitness(), 1e-6);

    // A new trial forgets the parts.
    shared.begin_trial();
    EXPECT_TRUE(shared.due());
    EXPECT_FALSE(shared.active());
    EXPECT_TRUE(shared.part_of(2).empty());
    EXPECT_FALSE(shared.take(2, report2));
}

// Fewer parts than islands (a part holds at least `least` customers):
// islands share them round the ring.
TEST(SharedPlan, IslandsShareThePartsRoundTheRing) {
    const Problem pbm = random_problem(120, 22);
    const Plan_Sharing settings = sharing("1 1000 50");
    Send_Pool pool(MPI_COMM_NULL);
    Region_Orders orders(pool, MPI_COMM_NULL, 6);
    Shared_Plan shared(pbm, settings, 6);
    shared.begin_trial();
    const Solution best = split_plan(pbm, 22);
    shared.send_orders(best, best.fitness(), orders);
    ASSERT_EQ(shared.parts(), 2);
    EXPECT_EQ(shared.part_of(3), shared.part_of(1));
    EXPECT_EQ(shared.part_of(5), shared.part_of(1));
    EXPECT_EQ(shared.part_of(4), shared.part_of(2));
    EXPECT_NE(shared.part_of(1), shared.part_of(2));
    for (int island = 1; island <= 5; island++)
        EXPECT_EQ(orders.sent_to(island), 0) << "no communicator: nothing sent";
}

} // namespace
