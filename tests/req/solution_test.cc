/*
 * Checks how a Solution prices, judges, copies, compares, prints and converts its tour, against
 * figures worked by hand. A tour mixes customers 1..n with separators numbered above n, and S
 * separators cut it into S + 1 routes, empty ones included. A test reads a Problem from text, may
 * change its route slots, builds a Solution on it and writes a tour with set_tour() before asking
 * for a result. The Solution refers to that Problem and does not own it, so the Problem has to
 * outlive it, and later changes to the Problem must show in the fitness.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "req/Solution.hh"
#include "req_support.hh"

using Varlo::Problem;
using Varlo::Solution;
using namespace req_test;

namespace {

// One row of a fitness table. The name becomes the suffix of the test's name, so it must be unique
// in its table and hold only characters GoogleTest accepts there, with no blanks.
struct FitnessCase {
    const char* name;
    int service_time;
    int max_time;
    std::vector<int> tour;
    double fitness;
};

// GoogleTest finds this overload through the argument's type, so it has to stay in the same
// namespace as FitnessCase. Without it a failure would show the raw bytes of the row.
void PrintTo(const FitnessCase& c, std::ostream* os) { *os << c.name; }

// The tours of 17 entries of the two-customer instance; separators are 3..17.
std::vector<FitnessCase> fitness_cases() {
    return {
        // Both customers in one route: cost 20, load 12 exceeds 10 by 2.
        {"OneRouteOverCapacity", 0, 100, range(1, 17), 9997980.0},
        // One customer per route: cost 30, no excess.
        {"RoutePerCustomer", 0, 100, concat({1, 3, 2}, range(4, 17)), 9999970.0},
        // Everything after the last separator is a route like any other:
        // closed with its return leg, and its load checked.
        {"FinalRouteClosed", 0, 100, concat(range(3, 17), {1, 2}), 9997980.0},
        // Each of the 16 routes pays its return leg: 15 empty routes of 1,
        // legs 6 + 6 + 11 for the last; cost 38.
        {"FinalRouteClosedWithServiceTime", 1, 100, concat(range(3, 17), {1, 2}), 9997962.0},
        // Service time 10, route limit 20: route 0-1-0 takes 15 + 15 minus the
        // depot's share 10, exactly the limit; route 0-2-0 takes 30, 10 too long.
        // Cost 30 + 40 + 14 empty routes of 10.
        {"RouteTimeCountsCustomersServiceOnly", 10, 20, concat({1, 3, 2}, range(4, 17)), 9989790.0},
    };
}

// Capacity 4, route time 8: both routes of 0-1-0 and 0-2-0 break both limits,
// so each penalty is summed over the routes.
std::string two_routes_over_the_limits(int service_time) {
    // The header holds customers, capacity, route time, service time and a last figure of 0.
    // Demands 5 and 7 are each above the capacity of 4, so even a route of its own overloads for
    // either customer.
    return "2 4 8 " + std::to_string(service_time) + " 0\n0 0\n3 4 5\n6 8 7\n";
}

// Each unit of excess costs 1000. Without service time that gives 10,000,000 - 30 - 14 x 1000 - 4
// x 1000 = 9,981,970; with service time 2 it gives 10,000,000 - 66 - 18 x 1000 - 4 x 1000 =
// 9,977,934, where 66 is 14 + 24 + 14 x 2.
std::vector<FitnessCase> two_routes_over_cases() {
    return {
        // Cost 10 + 20; time excess 2 + 12, load excess 1 + 3.
        {"TwoRoutesOverBothLimits", 0, 0, concat({1, 3, 2}, range(4, 17)), 9981970.0},
        // Legs carry 2: routes cost 14 and 24, times 12 and 22 (excess 4 + 14),
        // and the 14 empty routes 2 each.
        {"TwoRoutesOverBothLimitsWithServiceTime", 2, 0, concat({1, 3, 2}, range(4, 17)),
         9977934.0},
    };
}

} // namespace

// The instantiation puts its prefix before the suite name, so these run as
// Examples/SolutionFitness and stay apart from the plain TESTs named SolutionFitness below. A
// filter for one does not select the other.
class SolutionFitness : public testing::TestWithParam<FitnessCase> {};

TEST_P(SolutionFitness, PenalisedTravelTime) {
    const FitnessCase& c = GetParam();
    auto pbm = problem_from(two_customers(c.service_time, c.max_time));
    Solution sol(*pbm);
    // The tour must have exactly dimension() entries, here 2 customers and 15 separators. A wrong
    // length fails inside set_tour() and returns from there alone, so the lines after it still run
    // on the identity tour.
    set_tour(sol, c.tour);
    EXPECT_DOUBLE_EQ(sol.fitness(), c.fitness);
}

INSTANTIATE_TEST_SUITE_P(Examples, SolutionFitness, testing::ValuesIn(fitness_cases()),
                         [](const testing::TestParamInfo<FitnessCase>& info) {
                             return std::string(info.param.name);
                         });

class SolutionFitnessOverLimits : public testing::TestWithParam<FitnessCase> {};

// Takes just the service time and the tour from the case; capacity 4 and route time 8 are fixed in
// the instance text. A penalty on the worst route alone, or on the totals of the whole plan, would
// give other figures.
TEST_P(SolutionFitnessOverLimits, EveryRoutePaysItsOwnExcess) {
    const FitnessCase& c = GetParam();
    auto pbm = problem_from(two_routes_over_the_limits(c.service_time));
    Solution sol(*pbm);
    set_tour(sol, c.tour);
    EXPECT_DOUBLE_EQ(sol.fitness(), c.fitness);
}

INSTANTIATE_TEST_SUITE_P(Examples, SolutionFitnessOverLimits,
                         testing::ValuesIn(two_routes_over_cases()),
                         [](const testing::TestParamInfo<FitnessCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SolutionFitness, SixteenRouteSlotsWhereverTheSeparatorsStand) {
    // The same routes, one of them moved from before the last separator to after it.
    auto pbm = problem_from(two_customers(1));
    // Both tours cost 12 + 22 for the two customers' routes and 1 for each of the 14 empty ones,
    // 48 in all. Dropping the route after the last separator would lose an empty route in a but
    // customer 2's route in b.
    Solution a(*pbm), b(*pbm);
    set_tour(a, concat({1, 3, 2}, range(4, 17)));
    set_tour(b, concat({1, 3, 2}, range(4, 17)));
    std::swap(b.pos(2), b.pos(16)); // 1 3 17 4 ... 16 2
    EXPECT_DOUBLE_EQ(a.fitness(), b.fitness());
}

// The fitness of an evaluated tour is remembered; every way of changing the
// tour, or the problem's data, must still give what a full evaluation gives.
TEST(SolutionFitness, FollowsEveryChangeOfTheTourAndOfTheProblem) {
    // A plain function pointer holds each change, so the lambdas cannot capture and get all they
    // touch as arguments.
    struct Change {
        const char* name;
        void (*apply)(Solution& sol, int& held, Problem& pbm, const Problem& other);
    };
    // Each change has to move the fitness away from 9997980, or a stale remembered value would
    // pass unnoticed. The first, for example, overwrites customer 2 with a second 3, so the tour
    // is no longer a permutation but prices differently.
    const Change changes[] = {
        {"write through a reference held across the evaluation",
         [](Solution&, int& held, Problem&, const Problem&) { held = 3; }},
        {"reversal",
         [](Solution& sol, int&, Problem&, const Problem&) { sol.routes().invert(1, 2); }},
        {"bytes",
         [](Solution& sol, int&, Problem&, const Problem&) {
             // This vector ends with the lambda while sol is evaluated afterwards, so the test
             // relies on sol having its own copy of the entries.
             std::vector<int> tour = concat({1, 3, 2}, range(4, 17));
             sol.to_Solution(reinterpret_cast<char*>(tour.data()));
         }},
        {"text",
         [](Solution& sol, int&, Problem&, const Problem&) {
             std::istringstream is("2 3 1 4 5 6 7 8 9 10 11 12 13 14 15 16 17");
             is >> sol;
         }},
        {"assignment of an evaluated tour",
         [](Solution& sol, int&, Problem& pbm, const Problem&) {
             Solution other(pbm);
             set_tour(other, concat({1, 3, 2}, range(4, 17)));
             // Evaluated first, so that other has a remembered fitness of its own at the time of
             // the assignment.
             other.fitness();
             sol = other;
         }},
        {"assignment from a solution of another problem",
         [](Solution& sol, int&, Problem&, const Problem& other_pbm) {
             // Under its own problem, with service time 1, this tour is worth 9999952; under the
             // problem of sol it is worth 9999970. The comparison below expects the second, so the
             // remembered value must not travel with the tour.
             Solution other(other_pbm);
             set_tour(other, concat({2, 3, 1}, range(4, 17)));
             other.fitness();
             sol = other;
         }},
        {"problem assigned",
         [](Solution&, int&, Problem& pbm, const Problem& other) { pbm = other; }},
        {"problem read again",
         [](Solution&, int&, Problem& pbm, const Problem&) {
             std::istringstream is(two_customers(5, 100));
             std::string error;
             // A failure here leaves the lambda only, and the comparisons in the loop still run.
             ASSERT_TRUE(pbm.read(is, "again", error)) << error;
         }},
    };
    for (const Change& c : changes) {
        auto pbm = problem_from(two_customers(0, 100));
        auto other = problem_from(two_customers(1, 30));
        Solution sol(*pbm);
        set_tour(sol, range(1, 17));
        // Taken before the evaluation on purpose: a write through it later calls no method of sol
        // that could announce the change.
        int& held = sol.pos(1);
        ASSERT_DOUBLE_EQ(sol.fitness(), 9997980.0);
        c.apply(sol, held, *pbm, *other);
        // Built after the change and filled entry by entry, so its fitness is worked out from the
        // problem as it now stands and owes nothing to an earlier evaluation.
        Solution fresh(*pbm);
        for (unsigned int i = 0; i < sol.dimension(); i++)
            fresh.pos(static_cast<int>(i)) = sol.pos(static_cast<int>(i));
        EXPECT_EQ(sol.fitness(), fresh.fitness()) << c.name;
        // Guards the test itself: if a change left the old value standing, the equality above
        // would prove nothing.
        EXPECT_NE(sol.fitness(), 9997980.0) << c.name;
    }
}

TEST(SolutionConstruction, StartsAsTheIdentityTour) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    EXPECT_EQ(sol.dimension(), 17u);
    EXPECT_EQ(tour_of(sol), range(1, 17));
}

TEST(SolutionConstruction, SizeIsFourBytesPerEntry) {
    auto pbm = problem_from_file("CMT01.txt");
    Solution sol(*pbm);
    // 50 customers and 15 separators for the 16 route slots; at four bytes each they make the 260
    // below.
    EXPECT_EQ(sol.dimension(), 65u);
    EXPECT_EQ(sol.size(), 260u);
}

TEST(SolutionInitialize, RandomPermutationAndOneLineBreak) {
    auto pbm = problem_from_file("tiny.txt");
    Solution sol(*pbm);
    const int D = static_cast<int>(sol.dimension());
    for (long seed = 1; seed <= 20; seed++) {
        random_seed(seed);
        testing::internal::CaptureStdout();
        sol.initialize();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n");
        EXPECT_TRUE(sol.is_permutation()) << seed;
        // Two integer draws for each of the 5 x D swaps, nothing else.
        random_seed(seed);
        for (int k = 0; k < 10 * D; k++)
            rand();
        // The value that follows 10 x D draws. Meeting it again after initialize() from the same
        // seed shows that neither more nor fewer were taken, which keeps seeded runs repeatable.
        int expected = rand();
        random_seed(seed);
        sol.initialize();
        EXPECT_EQ(rand(), expected);
    }
}

TEST(SolutionCopy, CopiesOwnTheirTours) {
    auto pbm = problem_from(two_customers());
    Solution a(*pbm);
    set_tour(a, concat({1, 3, 2}, range(4, 17)));
    Solution b(a);
    Solution c(*pbm);
    c = a;
    // Written after both copies are made, so a tour shared through the constructor or through the
    // assignment would show 17 in b or c.
    a.pos(0) = 17;
    EXPECT_EQ(b.pos(0), 1);
    EXPECT_EQ(c.pos(0), 1);
    EXPECT_EQ(&c.pbm(), pbm.get());
}

TEST(SolutionCompare, ComparesProblemsNotTours) {
    auto pbm = problem_from(two_customers());
    // A separate object with equal data: the comparison goes by the problem's contents, not its
    // address. The reversed tour in b must make no difference, while the other service time in c
    // must.
    auto same = problem_from(two_customers());
    auto other = problem_from(two_customers(1));
    Solution a(*pbm), b(*same), c(*other);
    set_tour(b, reversed(range(1, 17)));
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    EXPECT_TRUE(a != c);
}

TEST(SolutionText, BlankPaddedEntries) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    set_tour(sol, concat({1, 3, 2}, range(4, 17)));
    std::ostringstream os;
    os << sol;
    // 17 entries of three characters: the number padded to two places, then a blank, the last one
    // included.
    EXPECT_EQ(os.str().size(), 51u);
    EXPECT_EQ(os.str(), " 1  3  2  4  5  6  7  8  9 10 11 12 13 14 15 16 17 ");
}

TEST(SolutionText, ReadsDimensionIntegers) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    // The 99 is an eighteenth number. It must stay in the stream, as reading stops by count and
    // not at the end of the text.
    std::istringstream is(" 1  3  2  4  5  6  7  8  9 10 11 12 13 14 15 16 17 99");
    is >> sol;
    EXPECT_EQ(tour_of(sol), concat({1, 3, 2}, range(4, 17)));
    int rest = 0;
    is >> rest;
    EXPECT_EQ(rest, 99);
}

TEST(SolutionBytes, RoundTripBetweenSolutions) {
    auto pbm = problem_from_file("tiny.txt");
    Solution a(*pbm), b(*pbm);
    random_seed(7);
    shuffle(a);
    // The bytes are passed as a bare pointer without a length, so both solutions need tours of the
    // same dimension.
    b.to_Solution(a.to_String());
    EXPECT_EQ(tour_of(a), tour_of(b));
}

TEST(SolutionPrint, OneLinePerRouteAndTheTravelTime) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    set_tour(sol, concat({1, 3, 2}, range(4, 17)));
    // The first route has two blanks after its equals sign and the others have one; the comparison
    // is exact, so the difference counts.
    std::string expected = " Ruta 1 =  0 1 0\n Ruta 2 = 0 2 0\n";
    for (int r = 3; r <= 16; r++)
        expected += " Ruta " + std::to_string(r) + " = 0 0\n";
    expected += "Cost = 30\n";
    testing::internal::CaptureStdout();
    sol.print();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), expected);
}

TEST(SolutionPrint, FinalRouteCostsItsReturnLeg) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    set_tour(sol, concat(range(3, 17), {1, 2}));
    std::ostringstream os;
    sol.print(os);
    const std::string out = os.str();
    // The load of 12 breaks the capacity of 10, yet the cost shown is 20: the printed figure is
    // travel alone, without the penalties of fitness().
    EXPECT_NE(out.find(" Ruta 16 = 0 1 2 0\nCost = 20\n"), std::string::npos) << out;
}

// The route slots of the instance set the tour's length and the number of
// closed routes; 16 slots give the forms above.
TEST(SolutionRouteSlots, TourAndFitnessFollowTheProblem) {
    struct Case {
        int slots;
        std::vector<int> tour;
        double fitness; // service time 1: every closed route pays one
    };
    // With service time 1 a single route travels 6 + 6 + 11 = 23 and is 2 units over the capacity,
    // hence the 2000. Two routes travel 12 + 22 = 34 and keep within it.
    const Case cases[] = {
        {1, {1, 2}, 10000000.0 - (23.0 + 2000.0)},
        {2, {1, 3, 2}, 10000000.0 - 34.0},
        {3, {3, 1, 4, 2}, 10000000.0 - 35.0}, // the empty route costs 1
    };
    for (const Case& c : cases) {
        auto pbm = problem_from(two_customers(1, 100));
        // Set before the Solution is built, so that its tour gets 2 customers and slots - 1
        // separators, which is 1 + slots entries.
        pbm->route_slots(c.slots);
        Solution sol(*pbm);
        EXPECT_EQ(sol.dimension(), static_cast<unsigned int>(1 + c.slots)) << c.slots;
        EXPECT_TRUE(sol.is_permutation());
        set_tour(sol, c.tour);
        EXPECT_DOUBLE_EQ(sol.fitness(), c.fitness) << c.slots;
        EXPECT_EQ(sol.size(), (1 + c.slots) * sizeof(int));
    }
}

TEST(SolutionRouteSlots, OtherSlotsRoundTripThroughTextAndBytes) {
    auto pbm = problem_from(two_customers());
    pbm->route_slots(4); // 5 entries: customers 1, 2, separators 3..5
    Solution sol(*pbm);
    // Separators at both ends leave the first and last routes empty, and their order 3, 5, 4 is
    // not sorted, so a conversion that renumbered them would be caught.
    set_tour(sol, {3, 1, 5, 2, 4});
    std::ostringstream text;
    text << sol;
    EXPECT_EQ(text.str(), " 3  1  5  2  4 ");
    Solution from_text(*pbm);
    std::istringstream in(text.str());
    in >> from_text;
    EXPECT_EQ(tour_of(from_text), tour_of(sol));
    Solution from_bytes(*pbm);
    from_bytes.to_Solution(sol.to_String());
    EXPECT_EQ(tour_of(from_bytes), tour_of(sol));
    std::ostringstream printed;
    sol.print(printed);
    // Routes are numbered by where they stand, not by the separator that closes them: separator 5
    // comes second and ends Ruta 2.
    EXPECT_EQ(printed.str(), " Ruta 1 =  0 0\n Ruta 2 = 0 1 0\n Ruta 3 = 0 2 0\n"
                             " Ruta 4 = 0 0\nCost = 30\n");
}

TEST(SolutionRouteSlots, DemandBeyondTheSlotsIsNoticed) {
    auto pbm = problem_from(two_customers());
    EXPECT_EQ(pbm->route_slots(), 16);
    EXPECT_EQ(pbm->total_demand(), 12);
    EXPECT_TRUE(pbm->demand_fits_route_slots());
    pbm->route_slots(1); // 12 units, one vehicle of 10
    EXPECT_FALSE(pbm->demand_fits_route_slots());
    // Two slots carry 20 units, enough for the 12; one slot carries 10.
    pbm->route_slots(2);
    EXPECT_TRUE(pbm->demand_fits_route_slots());
}

namespace {

// One row of the feasibility table, under the same naming rule as FitnessCase.
struct FeasibleCase {
    const char* name;
    int service_time;
    int max_time;
    std::vector<int> tour;
    bool feasible;
};

void PrintTo(const FeasibleCase& c, std::ostream* os) { *os << c.name; }

// The two-customer instance again: what fitness() penalises, feasible() refuses.
std::vector<FeasibleCase> feasible_cases() {
    // A route that meets its limit exactly is still feasible. With service time 10, route 0-2-0
    // has legs of 20 + 20 less the depot's share of 10, so it lasts 30: refused at 29, accepted at
    // 30.
    return {
        {"RoutePerCustomer", 0, 100, concat({1, 3, 2}, range(4, 17)), true},
        {"OneRouteOverCapacity", 0, 100, range(1, 17), false},
        {"FinalRouteOverCapacity", 0, 100, concat(range(3, 17), {1, 2}), false},
        // Route 0-2-0 takes 20: exactly at a limit of 20, one over a limit of 19.
        {"RouteTimeAtTheLimit", 0, 20, concat({1, 3, 2}, range(4, 17)), true},
        {"RouteTimeOverTheLimit", 0, 19, concat({1, 3, 2}, range(4, 17)), false},
        // Service time 10: route 0-2-0 takes 30 with its customer's service.
        {"ServiceTimeCounts", 10, 29, concat({2, 3, 1}, range(4, 17)), false},
        {"ServiceTimeWithinTheLimit", 10, 30, concat({2, 3, 1}, range(4, 17)), true},
    };
}

} // namespace

class SolutionFeasible : public testing::TestWithParam<FeasibleCase> {};

// One route over either limit is enough to refuse the plan, wherever it stands in the tour, the
// route after the last separator included.
TEST_P(SolutionFeasible, EveryRouteWithinCapacityAndRouteTime) {
    const FeasibleCase& c = GetParam();
    auto pbm = problem_from(two_customers(c.service_time, c.max_time));
    Solution sol(*pbm);
    set_tour(sol, c.tour);
    EXPECT_EQ(sol.feasible(), c.feasible);
}

INSTANTIATE_TEST_SUITE_P(Examples, SolutionFeasible, testing::ValuesIn(feasible_cases()),
                         [](const testing::TestParamInfo<FeasibleCase>& info) {
                             return std::string(info.param.name);
                         });
