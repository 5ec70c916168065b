// Parts of a shared plan: a cut gives every customer to one part of whole
// routes taken round the depot by angle, and a part's merge takes only
// better, feasible, closed routes of the part into free slots, gaining
// exactly what the whole plan's fitness gains, and leaves the plan as it was
// otherwise.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "pro/Region_Rules.hh"
#include "req/Plan_Regions.hh"
#include "req/Problem.hh"
#include "req/Route_Cost.hh"
#include "req/Solution.hh"

using Varlo::Problem;
using Varlo::Region_Merge;
using Varlo::Solution;

namespace {

using Routes = std::vector<std::vector<int>>;

// The tour of `routes`, one per slot, separators numbered after the customers.
void write_tour(Solution& sol, const Routes& routes) {
    const int n = sol.pbm().nCustomers();
    int p = 0;
    for (std::size_t r = 0; r < routes.size(); r++) {
        for (int v : routes[r])
            sol.pos(p++) = v;
        if (r + 1 < routes.size())
            sol.pos(p++) = n + 1 + static_cast<int>(r);
    }
    ASSERT_EQ(p, static_cast<int>(sol.dimension()));
}

std::vector<int> tour_of(const Solution& sol) {
    return std::vector<int>(sol.routes().get_first(), sol.routes().get_first() + sol.dimension());
}

// Two customers on each ray east (1, 2), north (3, 4), west (5, 6) and south
// (7, 8), at 10 and 20 from the depot, demand 1: a route out and back along
// one ray travels 40, and east then north 1 2 4 3 travels 40 + 20 sqrt 2.
// With a service time each leg costs that much more, and so does an empty
// route (the depot to itself).
Problem star(int capacity, double max_route_time, int slots, int service = 0) {
    const std::vector<double> x{0, 10, 20, 0, 0, -10, -20, 0, 0};
    const std::vector<double> y{0, 0, 0, 10, 20, 0, 0, -10, -20};
    Problem pbm;
    pbm.build(x, y, std::vector<int>(9, 1), capacity, max_route_time, service, 0.0,
              Problem::Rounding::none);
    pbm.route_slots(slots);
    return pbm;
}

const double kRoot2 = std::sqrt(2.0);
const double kEastNorth = 40 + 20 * kRoot2;                                    // 1 2 4 3
const double kZigzag = 10 + 10 * kRoot2 + std::sqrt(500.0) + 20 * kRoot2 + 20; // 1 3 2 4
const double kRound = 60 + 20 * kRoot2 + 2 * std::sqrt(500.0);                 // 1 2 4 3 6 5 8 7

// Summed leg by leg as the plan's evaluation sums them.
double east_north_travel() {
    const Problem pbm = star(4, 1e9, 5);
    return pbm.distance(0, 1) + pbm.distance(1, 2) + pbm.distance(2, 4) + pbm.distance(4, 3) +
           pbm.distance(3, 0);
}

struct MergeCase {
    const char* name;
    int capacity;
    double max_route_time;
    int candidate_slots; // the candidate's instance's route slots
    Routes plan;
    Routes candidate;
    std::vector<int> part;
    Region_Merge outcome;
    Routes merged;    // when taken
    double plan_cost; // the plan's cost before
    double saving;    // when taken
    int service = 0;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergePart : public testing::TestWithParam<MergeCase> {};

TEST_P(MergePart, TakesOnlyBetterClosedFeasibleRoutesThatFit) {
    const MergeCase& c = GetParam();
    const double limit = c.max_route_time >= 0 ? c.max_route_time : east_north_travel();
    const Problem pbm = star(c.capacity, limit, 5, c.service);
    const Problem other = star(c.capacity, limit, c.candidate_slots, c.service);
    Solution plan(pbm), candidate(other);
    write_tour(plan, c.plan);
    write_tour(candidate, c.candidate);
    ASSERT_TRUE(plan.is_permutation());
    ASSERT_TRUE(plan.feasible());
    ASSERT_NEAR(Varlo::kFitnessBase - plan.fitness(), c.plan_cost, 1e-9);
    const std::vector<int> before = tour_of(plan);
    const double fitness_before = plan.fitness();

    double saving = -1.0;
    EXPECT_EQ(Varlo::merge_part(plan, candidate, c.part, saving), c.outcome);
    if (c.outcome != Region_Merge::taken) {
        EXPECT_EQ(tour_of(plan), before);
        EXPECT_EQ(saving, 0.0);
        return;
    }
    EXPECT_TRUE(plan.is_permutation());
    EXPECT_TRUE(plan.feasible());
    EXPECT_EQ(Varlo::routes_of(plan), c.merged);
    EXPECT_NEAR(saving, c.saving, 1e-9);
    EXPECT_NEAR(plan.fitness() - fitness_before, saving, 1e-9);

    // The seam the coordinator uses says the same and gains as much.
    Solution again(pbm);
    write_tour(again, c.plan);
    std::unique_ptr<Varlo::Region_Rules> rules(Varlo::make_region_rules());
    double gain = 0.0;
    EXPECT_TRUE(rules->merge(again, candidate, c.part, gain));
    EXPECT_EQ(tour_of(again), tour_of(plan));
    EXPECT_NEAR(gain, saving, 1e-12);
}

const std::vector<int> kEastAndNorth{1, 2, 3, 4};

const MergeCase merges[] = {
    // One route for two: the part's second slot is freed; the candidate's
    // routes outside the part stay out.
    {"FewerRoutes",
     4,
     1e9,
     5,
     {{5, 6}, {1, 2}, {3, 4}, {7, 8}, {}},
     {{}, {7, 8, 5, 6}, {1, 2, 4, 3}, {}, {}},
     kEastAndNorth,
     Region_Merge::taken,
     {{5, 6}, {1, 2, 4, 3}, {}, {7, 8}, {}},
     160,
     80 - kEastNorth},
    // Two routes for one: the part's slot and then the first empty one, in
    // the candidate's slot order.
    {"MoreRoutesIntoAnEmptySlot",
     4,
     1e9,
     5,
     {{5, 6}, {1, 3, 2, 4}, {7, 8}, {}, {}},
     {{7, 8}, {5, 6}, {}, {3, 4}, {1, 2}},
     kEastAndNorth,
     Region_Merge::taken,
     {{5, 6}, {3, 4}, {7, 8}, {1, 2}, {}},
     80 + kZigzag,
     kZigzag - 80},
    {"WholePlanAsOnePart",
     8,
     1e9,
     5,
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {{}, {}, {1, 2, 4, 3, 6, 5, 8, 7}, {}, {}},
     {1, 2, 3, 4, 5, 6, 7, 8},
     Region_Merge::taken,
     {{1, 2, 4, 3, 6, 5, 8, 7}, {}, {}, {}, {}},
     160,
     160 - kRound},
    // With a service time of 5 the plan costs 5 more per leg and per empty
    // slot; the fitness gains what the travel saves less the freed slot's 5.
    {"FewerRoutesWithServiceTime",
     4,
     1e9,
     5,
     {{5, 6}, {1, 2}, {3, 4}, {7, 8}, {}},
     {{}, {7, 8, 5, 6}, {1, 2, 4, 3}, {}, {}},
     kEastAndNorth,
     Region_Merge::taken,
     {{5, 6}, {1, 2, 4, 3}, {}, {7, 8}, {}},
     160 + 12 * 5 + 5,
     80 - kEastNorth,
     5},
    {"MoreRoutesWithServiceTime",
     4,
     1e9,
     5,
     {{5, 6}, {1, 3, 2, 4}, {7, 8}, {}, {}},
     {{7, 8}, {5, 6}, {}, {3, 4}, {1, 2}},
     kEastAndNorth,
     Region_Merge::taken,
     {{5, 6}, {3, 4}, {7, 8}, {1, 2}, {}},
     80 + kZigzag + 11 * 5 + 2 * 5,
     kZigzag - 80,
     5},
    // One route for two that travels less only by the leg it saves (service
    // 20): the freed slot costs 20 again, and the plan would lose.
    {"FewerRoutesDearerOnceTheFreedSlotIsPriced",
     4,
     1e9,
     5,
     {{5, 6}, {1, 2}, {3, 4}, {7, 8}, {}},
     {{5, 6}, {1, 3, 2, 4}, {7, 8}, {}, {}},
     kEastAndNorth,
     Region_Merge::not_better,
     {},
     160 + 12 * 20 + 20,
     0,
     20},
    {"EqualTravel",
     4,
     1e9,
     5,
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {{4, 3}, {}, {2, 1}, {5, 6}, {7, 8}},
     kEastAndNorth,
     Region_Merge::not_better,
     {},
     160,
     0},
    {"LongerTravel",
     4,
     1e9,
     5,
     {{1, 2, 4, 3}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     kEastAndNorth,
     Region_Merge::not_better,
     {},
     80 + kEastNorth,
     0},
    {"CandidateRouteLeavesThePart",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2}, {3, 4, 5}, {6}, {7, 8}, {}},
     kEastAndNorth,
     Region_Merge::not_closed,
     {},
     80 + kZigzag,
     0},
    {"PlanRouteLeavesThePart",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2, 3}, {4}, {5, 6}, {7, 8}, {}},
     {1, 2, 3},
     Region_Merge::not_closed,
     {},
     80 + kZigzag,
     0},
    {"OverloadedRoute",
     6,
     1e9,
     5,
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {{1, 2, 4, 3, 6, 5, 8, 7}, {}, {}, {}, {}},
     {1, 2, 3, 4, 5, 6, 7, 8},
     Region_Merge::not_feasible,
     {},
     160,
     0},
    // East, north and west in one route: shorter than three, longer than 70.
    {"RouteOverTheTimeLimit",
     6,
     70,
     5,
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {{2, 1, 3, 4, 6, 5}, {7, 8}, {}, {}, {}},
     {1, 2, 3, 4, 5, 6},
     Region_Merge::not_feasible,
     {},
     160,
     0},
    // The route-time limit itself is allowed (-1: the travel of 1 2 4 3).
    {"RouteAtTheTimeLimit",
     4,
     -1,
     5,
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {{1, 2, 4, 3}, {5, 6}, {7, 8}, {}, {}},
     kEastAndNorth,
     Region_Merge::taken,
     {{1, 2, 4, 3}, {}, {5, 6}, {7, 8}, {}},
     160,
     80 - kEastNorth},
    {"NoFreeSlot",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5}, {6}, {7}, {8}},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     kEastAndNorth,
     Region_Merge::no_room,
     {},
     kZigzag + 120,
     0},
    {"CandidateNotAPermutation",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 1}, {3, 4}, {5, 6}, {7, 8}, {}},
     kEastAndNorth,
     Region_Merge::not_a_plan,
     {},
     80 + kZigzag,
     0},
    {"CandidateOfAnotherDimension",
     4,
     1e9,
     6,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}, {}},
     kEastAndNorth,
     Region_Merge::not_a_plan,
     {},
     80 + kZigzag,
     0},
    {"PartCustomerOutOfRange",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {1, 2, 3, 4, 9},
     Region_Merge::not_a_plan,
     {},
     80 + kZigzag,
     0},
    {"PartNamesTheDepot",
     4,
     1e9,
     5,
     {{1, 3, 2, 4}, {5, 6}, {7, 8}, {}, {}},
     {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {}},
     {0, 1, 2, 3, 4},
     Region_Merge::not_a_plan,
     {},
     80 + kZigzag,
     0},
};

INSTANTIATE_TEST_SUITE_P(Table, MergePart, testing::ValuesIn(merges),
                         [](const testing::TestParamInfo<MergeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SlotsHolding, SlotsOfTheRoutesThatServeTheCustomers) {
    const Problem pbm = star(4, 1e9, 5);
    Solution plan(pbm);
    write_tour(plan, {{5, 6}, {}, {1, 3, 2, 4}, {7}, {8}});
    EXPECT_EQ(Varlo::slots_holding(plan, {2}), (std::vector<int>{2}));
    EXPECT_EQ(Varlo::slots_holding(plan, {8, 5, 3}), (std::vector<int>{0, 2, 4}));
    // Numbers that name no customer hold nothing.
    EXPECT_EQ(Varlo::slots_holding(plan, {0, 9, -1}), std::vector<int>{});
}

// Routes out along rays, one ray for each sector of the circle (sector s at
// angle -pi + (s + 1/2) 2pi / sectors), `sizes[s]` customers on it; route
// slot slot_of[s] holds sector s, and the remaining slots are empty.
struct Sector_Plan {
    Problem pbm;
    std::vector<std::vector<int>> sector; // the customers of each sector, in route order

    Sector_Plan(const std::vector<int>& sizes, const std::vector<int>& slot_of, int slots) {
        const double pi = std::acos(-1.0);
        const int sectors = static_cast<int>(sizes.size());
        std::vector<double> x{0}, y{0};
        sector.resize(sizes.size());
        for (int s = 0; s < sectors; s++) {
            const double angle = -pi + (s + 0.5) * 2 * pi / sectors;
            for (int k = 1; k <= sizes[s]; k++) {
                sector[s].push_back(static_cast<int>(x.size()));
                x.push_back(10 * k * std::cos(angle));
                y.push_back(10 * k * std::sin(angle));
            }
        }
        pbm.build(x, y, std::vector<int>(x.size(), 1), 1000, 1e30, 0, 0.0, Problem::Rounding::none);
        pbm.route_slots(slots);
        routes.assign(static_cast<std::size_t>(slots), {});
        for (int s = 0; s < sectors; s++)
            routes[slot_of[s]] = sector[s];
    }
    Routes routes;

    // The customers of those sectors, in that order.
    std::vector<int> of(const std::vector<int>& sectors) const {
        std::vector<int> customers;
        for (int s : sectors)
            customers.insert(customers.end(), sector[s].begin(), sector[s].end());
        return customers;
    }
};

struct CutCase {
    const char* name;
    std::vector<int> sizes;
    int parts;
    int least;
    double turn;                       // in eighths of the circle past -pi
    std::vector<std::vector<int>> cut; // sectors of each part
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutPlan : public testing::TestWithParam<CutCase> {};

TEST_P(CutPlan, WholeRoutesByAngleEachCustomerOnce) {
    const CutCase& c = GetParam();
    const int sectors = static_cast<int>(c.sizes.size());
    // Slots in another order than the angles, and two empty ones.
    std::vector<int> slot_of;
    for (int s = 0; s < sectors; s++)
        slot_of.push_back((s * 5 + 1) % sectors);
    Sector_Plan fixture(c.sizes, slot_of, sectors + 2);
    Solution plan(fixture.pbm);
    write_tour(plan, fixture.routes);
    ASSERT_TRUE(plan.is_permutation());

    const double pi = std::acos(-1.0);
    const double turn = -pi + c.turn * pi / 4;
    const std::vector<std::vector<int>> cut = Varlo::cut_plan(plan, c.parts, c.least, turn);
    std::vector<std::vector<int>> expected;
    for (const std::vector<int>& part : c.cut)
        expected.push_back(fixture.of(part));
    EXPECT_EQ(cut, expected);

    // Each customer in exactly one part, each route wholly in one.
    const int n = fixture.pbm.nCustomers();
    std::vector<int> seen(static_cast<std::size_t>(n + 1), 0);
    std::vector<int> slot_seen(static_cast<std::size_t>(sectors + 2), 0);
    for (const std::vector<int>& part : cut) {
        for (int v : part) {
            ASSERT_GE(v, 1);
            ASSERT_LE(v, n);
            seen[v]++;
        }
        for (int slot : Varlo::slots_holding(plan, part)) {
            slot_seen[slot]++;
            for (int v : fixture.routes[slot])
                EXPECT_NE(std::find(part.begin(), part.end(), v), part.end())
                    << "route of slot " << slot << " split";
        }
    }
    for (int v = 1; v <= n; v++)
        EXPECT_EQ(seen[v], 1) << "customer " << v;
    EXPECT_LE(static_cast<int>(cut.size()), std::max(1, c.parts));

    std::unique_ptr<Varlo::Region_Rules> rules(Varlo::make_region_rules());
    EXPECT_EQ(rules->cut(plan, c.parts, c.least, turn), cut);
}

const std::vector<int> kEightOfThree(8, 3);

const CutCase cuts[] = {
    {"EvenShares", kEightOfThree, 4, 1, 0, {{0, 1}, {2, 3}, {4, 5}, {6, 7}}},
    // A part closes once it holds its share (8 of 24), not before.
    {"ShareOfAThird", kEightOfThree, 3, 1, 0, {{0, 1, 2}, {3, 4, 5}, {6, 7}}},
    // More parts asked than routes hold shares for.
    {"FewerRoutesThanParts", kEightOfThree, 12, 1, 0, {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}}},
    {"OnePart", kEightOfThree, 1, 1, 0, {{0, 1, 2, 3, 4, 5, 6, 7}}},
    {"NoPartsAskedIsOne", kEightOfThree, 0, 1, 0, {{0, 1, 2, 3, 4, 5, 6, 7}}},
    // The least customers make parts larger and fewer.
    {"LeastAboveTheShare", kEightOfThree, 4, 9, 0, {{0, 1, 2}, {3, 4, 5}, {6, 7}}},
    {"LeastOfMoreThanAll", kEightOfThree, 4, 1000, 0, {{0, 1, 2, 3, 4, 5, 6, 7}}},
    // The last part: 9 of a share of 15 stays, 3 of 21 joins the one before.
    {"LastPartAboveHalfAShareStays", kEightOfThree, 2, 15, 0, {{0, 1, 2, 3, 4}, {5, 6, 7}}},
    {"LastPartBelowHalfAShareJoins", kEightOfThree, 2, 21, 0, {{0, 1, 2, 3, 4, 5, 6, 7}}},
    // 2 of an odd share of 5 is below its half too.
    {"LastPartBelowHalfAnOddShareJoins", {5, 5, 2}, 3, 5, 0, {{0}, {1, 2}}},
    {"LastPartAtHalfAnEvenShareStays", {6, 6, 3}, 3, 6, 0, {{0}, {1}, {2}}},
    // Another turn starts elsewhere and goes round the circle.
    {"TurnOfOneEighth", kEightOfThree, 4, 1, 1, {{1, 2}, {3, 4}, {5, 6}, {7, 0}}},
    {"TurnOfFiveEighths", kEightOfThree, 4, 1, 5, {{5, 6}, {7, 0}, {1, 2}, {3, 4}}},
    {"TurnPastAFullCircle", kEightOfThree, 4, 1, 8 * 3 + 3, {{3, 4}, {5, 6}, {7, 0}, {1, 2}}},
    {"NegativeTurn", kEightOfThree, 4, 1, -2, {{6, 7}, {0, 1}, {2, 3}, {4, 5}}},
};

INSTANTIATE_TEST_SUITE_P(Table, CutPlan, testing::ValuesIn(cuts),
                         [](const testing::TestParamInfo<CutCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
