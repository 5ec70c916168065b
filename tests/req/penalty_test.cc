// Weights of the excesses that a search can set: the weighted fitness, the
// split and the local search priced with them, the adaptive weights and the
// broken-pairs distance.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "req/Adaptive_Penalties.hh"
#include "req/Local_Search.hh"
#include "req/Penalty_Control.hh"
#include "req/Route_Split.hh"
#include "req_support.hh"

using namespace Varlo;
using namespace req_test;

namespace {

// Two customers 100 from the depot and 1 from each other, demand 6 each,
// capacity 10: one route costs 201.005 plus twice the load weight, two
// routes 400.005, so one route is the cheaper plan below a weight of 99.5.
const char* const kFarPair = "2 10 1000 0 0\n0 0\n100 0 6\n100 1 6\n";

// Counts the runs of customers in the tour. Values above n are separators, so neighbouring
// separators enclose an empty route that adds nothing: with two customers, 1 3 2 4 5 gives 2
// routes and 1 2 3 4 5 gives 1.
int routes_used(const Solution& s) {
    const int n = s.pbm().nCustomers();
    int routes = 0;
    bool open = false;
    for (unsigned int i = 0; i < s.dimension(); i++) {
        const bool customer = s.pos(static_cast<int>(i)) <= n;
        if (customer && !open)
            routes++;
        open = customer;
    }
    return routes;
}

// The tour in ascending order: the customers come first and the route_slots() - 1 separators
// follow, so the customers share the first route and the other routes are empty.
std::vector<int> one_route(const Problem& pbm) {
    return range(1, pbm.nCustomers() + pbm.route_slots() - 1);
}

// Gives two routes only for an instance of two customers, where value 3 is the first separator.
// With three customers the swap would merely reorder one route.
std::vector<int> two_routes(const Problem& pbm) {
    std::vector<int> t = one_route(pbm);
    std::swap(t[1], t[2]); // 1, separator, 2, ...
    return t;
}

// Sets both excesses, a limit being kept when its excess is 0. The sizes 3 and 2.5 are arbitrary:
// the tests using this count how often a limit is kept, not by how much it is missed.
Plan_Figures result(bool load_within, bool time_within) {
    Plan_Figures f;
    f.load_excess = load_within ? 0 : 3;
    f.time_excess = time_within ? 0.0 : 2.5;
    return f;
}

} // namespace

// The load 6 + 6 = 12 exceeds the capacity of 10 by 2, so a load weight of 2.5 adds 5.0 to the
// travel. The time weight of 7 must add nothing, because the route keeps its time limit. Default
// weights have to give exactly the plain fitness, hence the comparison without tolerance.
TEST(WeightedFitness, PricesTheExcessesWithTheGivenWeights) {
    auto pbm = problem_from(kFarPair);
    Solution s(*pbm);
    set_tour(s, one_route(*pbm));
    const Plan_Figures& f = s.figures();
    EXPECT_EQ(f.load_excess, 2);
    EXPECT_EQ(f.time_excess, 0.0);
    EXPECT_NEAR(f.travel, 201.005, 1e-3);
    EXPECT_EQ(s.fitness(Penalty_Weights()), s.fitness()) << "the fixed weights are the fitness";
    Penalty_Weights w;
    w.load = 2.5;
    w.time = 7.0;
    EXPECT_DOUBLE_EQ(s.fitness(w), kFitnessBase - (f.travel + 5.0));
}

// Each search must end at the optimum of the weights it was given, not of
// the fixed ones.
TEST(WeightedSearch, SplitAndLocalSearchFindTheOptimumOfTheirWeights) {
    // At a load weight of 1 the single route costs 201.005 + 2 = 203.005 against 400.005 for two,
    // so it wins although it is overloaded.
    auto pbm = problem_from(kFarPair);
    Penalty_Weights low;
    low.load = 1.0;
    const Route_Split split;
    const Local_Search search;
    struct Case {
        const char* name;
        std::vector<int> start;
        Penalty_Weights weights;
        int routes;
    };
    // The local search starts from the plan that must lose under its weights, so it has to join or
    // part the routes and cannot pass by leaving the tour alone.
    const Case cases[] = {
        {"split, low weight", one_route(*pbm), low, 1},
        {"split, fixed weight", one_route(*pbm), Penalty_Weights(), 2},
        {"search, low weight", two_routes(*pbm), low, 1},
        {"search, fixed weight", one_route(*pbm), Penalty_Weights(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Solution s(*pbm);
        set_tour(s, c.start);
        // The start of the name selects the operator, so a row whose name does not begin with
        // "split" runs the local search.
        if (std::string(c.name).rfind("split", 0) == 0)
            split.split(s, c.weights);
        else
            search.improve(s, c.weights);
        EXPECT_EQ(routes_used(s), c.routes);
        // Both customers together exceed the capacity, so the plan is feasible exactly when it
        // uses two routes.
        EXPECT_EQ(s.feasible(), c.routes == 2);
    }
}

TEST(PenaltyControl, StartsFromTheInstanceAndKeepsFixedWeightsWithoutTarget) {
    auto pbm = problem_from(two_customers()); // longest leg 10, largest demand 7
    Penalty_Control adaptive(0.3);
    adaptive.start(*pbm);
    EXPECT_DOUBLE_EQ(adaptive.weights().load, 10.0 / 7.0);
    EXPECT_DOUBLE_EQ(adaptive.weights().time, 1.0);

    Penalty_Control fixed;
    fixed.start(*pbm);
    EXPECT_FALSE(fixed.adaptive());
    for (int i = 0; i < 3 * Penalty_Tuning().window; i++)
        EXPECT_FALSE(fixed.record(result(false, false)));
    EXPECT_EQ(fixed.weights(), Penalty_Weights());
}

// The starting load weight is the longest leg over the largest demand,
// held between kLowest and 1000: a far customer of demand 1 does not start
// the search at a weight that makes every excess a wall.
TEST(PenaltyControl, StartingLoadWeightIsHeldWithinItsBounds) {
    const struct {
        const char* instance;
        double load; // 0: the longest leg over 6
    } cases[] = {
        {"2 10 1000000 0 0\n0 0\n100 0 6\n100 1 6\n", 0.0},
        {"2 10 1000000 0 0\n0 0\n5000 0 1\n5000 1 1\n", 1000.0},
        {"2 100 1000000 0 0\n0 0\n1 0 50\n1 1 50\n", Penalty_Tuning().lowest},
    };
    for (const auto& c : cases) {
        auto pbm = problem_from(c.instance);
        Penalty_Control control(0.3);
        control.start(*pbm);
        const double longest = std::max(pbm->distance(0, 1), pbm->distance(0, 2));
        EXPECT_DOUBLE_EQ(control.weights().load, c.load > 0 ? c.load : longest / 6.0) << c.instance;
    }
}

// Windows of 100 results with a scripted share within each limit: below the
// target less 0.05 the weight grows by 1.2, above the target plus 0.05 it
// shrinks by 0.85, in between it stays; load and time apart.
TEST(PenaltyControl, WeightsMoveTowardTheTargetShare) {
    auto pbm = problem_from(two_customers());
    Penalty_Control control(0.3);
    control.start(*pbm);
    struct Window {
        int load_within, time_within; // of 100
        double load_factor, time_factor;
    };
    const Window script[] = {
        {10, 50, 1.2, 0.85}, {30, 30, 1.0, 1.0}, {26, 34, 1.0, 1.0},
        {24, 36, 1.2, 0.85}, {90, 0, 0.85, 1.2},
    };
    for (const Window& w : script) {
        const Penalty_Weights before = control.weights();
        for (int i = 0; i < Penalty_Tuning().window; i++) {
            const bool moved = control.record(result(i < w.load_within, i < w.time_within));
            if (i + 1 < Penalty_Tuning().window)
                ASSERT_FALSE(moved) << "weights move only at the end of a window";
            else
                EXPECT_EQ(moved, w.load_factor != 1.0 || w.time_factor != 1.0);
        }
        EXPECT_DOUBLE_EQ(control.weights().load, before.load * w.load_factor);
        EXPECT_DOUBLE_EQ(control.weights().time, before.time * w.time_factor);
    }
    const Penalty_Weights strict = control.stricter(10.0);
    EXPECT_DOUBLE_EQ(strict.load, 10.0 * control.weights().load);
    EXPECT_DOUBLE_EQ(strict.time, 10.0 * control.weights().time);
}

TEST(PenaltyControl, WeightsStayWithinTheirBounds) {
    auto pbm = problem_from(two_customers());
    Penalty_Control control(0.3);
    control.start(*pbm);
    for (int i = 0; i < 200 * Penalty_Tuning().window; i++)
        control.record(result(false, true));
    EXPECT_DOUBLE_EQ(control.weights().load, Penalty_Tuning().highest);
    EXPECT_DOUBLE_EQ(control.weights().time, Penalty_Tuning().lowest);
}

TEST(AdaptivePenalties, ReadsProbabilityAndTargetOrRefusesThem) {
    struct Case {
        const char* line;
        bool accepted;
        double probability, target;
    };
    const Case cases[] = {
        {"9 0.5", true, 0.5, Adaptive_Penalties::kDefaultTarget},
        {"9 0.5 0.2", true, 0.5, 0.2},
        {"9 1 0.4 // repair all", true, 1.0, 0.4},
        {"9 0.5 // comment", true, 0.5, Adaptive_Penalties::kDefaultTarget},
        {"9 1.5 0.2", false, 0, 0},
        {"9 0.5 1", false, 0, 0},
        {"9 0.5 0", false, 0, 0},
        {"9 0.5 lots", false, 0, 0},
        {"9", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::unique_ptr<Intra_Operator> op(Intra_Operator::create(9));
        ASSERT_NE(op, nullptr);
        std::string line = c.line;
        if (!c.accepted) {
            EXPECT_EXIT(op->setup(&line[0]), ::testing::ExitedWithCode(1), "");
            continue;
        }
        op->setup(&line[0]);
        EXPECT_DOUBLE_EQ(op->chance(), c.probability);
        EXPECT_DOUBLE_EQ(dynamic_cast<Adaptive_Penalties&>(*op).penalty_target(), c.target);
    }
}

// The distance is the share of the customers in a whose successor, or the depot after the last
// one, is no longer next to them on either side. For 2 4 | 1 3 the links 1-2, 2-3 and 3-4 are gone
// while 4 still touches the depot, so it is 3 / 4 = 0.75.
TEST(BrokenPairs, CountsTheSuccessorsThatNoLongerNeighbour) {
    auto pbm = problem_from("4 100 1000 0 0\n0 0\n1 0 1\n2 0 1\n3 0 1\n4 0 1\n");
    const int sep = pbm->nCustomers() + 1; // the first separator
    // Completes a head to a full permutation by appending the absent numbers in ascending order.
    // The heads hold all four customers, so only separators are added and the first of them closes
    // the last route.
    auto tour = [&](std::vector<int> head) {
        std::vector<int> t = head;
        for (int v = 1; v <= pbm->nCustomers() + pbm->route_slots() - 1; v++)
            if (std::find(head.begin(), head.end(), v) == head.end())
                t.push_back(v);
        return t;
    };
    Solution a(*pbm), b(*pbm);
    set_tour(a, tour({1, 2, 3, 4}));
    struct Case {
        std::vector<int> other;
        double distance;
    };
    const Case cases[] = {
        {{1, 2, 3, 4}, 0.0},       {{4, 3, 2, 1}, 0.0}, // the same route backwards
        {{1, 2, sep, 3, 4}, 0.25},                      // 2 -> 3 broken
        {{1, 3, 2, 4}, 0.5},                            // 1 -> 2 and 3 -> 4 broken
        {{2, 4, sep, 1, 3}, 0.75},                      // 4 still ends a route
        {{1, 4, 2, sep, 3}, 1.0},                       // every successor broken
    };
    for (const Case& c : cases) {
        set_tour(b, tour(c.other));
        EXPECT_DOUBLE_EQ(a.distance(b), c.distance) << ::testing::PrintToString(c.other);
    }
}

// The fixed weight of a unit of excess load is never below what serving the
// excess customer on a route of its own costs (twice its depot leg), so no
// overloaded plan outprices every feasible one. At the scale of the small
// instances that bound is below 1000, the weight the fitness has always had;
// on metre coordinates (real instances of 20,000 customers) 1000 is a few
// metres and every search ended in an overloaded plan that the feasible best
// never took.
TEST(FixedWeights, AnOverloadedRouteNeverOutpricesServingTheExcessAlone) {
    struct Case {
        double far;    // the pair's distance from the depot
        double weight; // the load weight expected
    };
    const Case cases[] = {{100.0, kExcessWeight}, {400.0, kExcessWeight},
                          {100000.0, 2.0 * 100000.005}, {4718171.0, 2.0 * 4718171.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.far);
        const std::string far = std::to_string(static_cast<long>(c.far));
        auto pbm = problem_from("2 1 1e30 0 0\n0 0\n" + far + " 0 1\n" + far + " 1 1\n");
        EXPECT_NEAR(fixed_weights(*pbm).load, c.weight, 1e-2);
        EXPECT_EQ(fixed_weights(*pbm).time, kExcessWeight);
        Solution overloaded(*pbm), alone(*pbm);
        set_tour(overloaded, one_route(*pbm));
        set_tour(alone, two_routes(*pbm));
        ASSERT_FALSE(overloaded.feasible());
        ASSERT_TRUE(alone.feasible());
        EXPECT_GT(alone.fitness(), overloaded.fitness());
        EXPECT_EQ(overloaded.fitness(Penalty_Weights()) == overloaded.fitness(),
                  c.weight == kExcessWeight);
    }
}
