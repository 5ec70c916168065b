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

struct FitnessCase {
    const char* name;
    int service_time;
    int max_time;
    std::vector<int> tour;
    double fitness;
};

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

} // namespace

class SolutionFitness : public testing::TestWithParam<FitnessCase> {};

TEST_P(SolutionFitness, PenalisedTravelTime) {
    const FitnessCase& c = GetParam();
    auto pbm = problem_from(two_customers(c.service_time, c.max_time));
    Solution sol(*pbm);
    set_tour(sol, c.tour);
    EXPECT_DOUBLE_EQ(sol.fitness(), c.fitness);
}

INSTANTIATE_TEST_SUITE_P(Examples, SolutionFitness, testing::ValuesIn(fitness_cases()),
                         [](const testing::TestParamInfo<FitnessCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(SolutionFitness, SixteenRouteSlotsWhereverTheSeparatorsStand) {
    // The same routes, one of them moved from before the last separator to after it.
    auto pbm = problem_from(two_customers(1));
    Solution a(*pbm), b(*pbm);
    set_tour(a, concat({1, 3, 2}, range(4, 17)));
    set_tour(b, concat({1, 3, 2}, range(4, 17)));
    std::swap(b.pos(2), b.pos(16)); // 1 3 17 4 ... 16 2
    EXPECT_DOUBLE_EQ(a.fitness(), b.fitness());
}

// The fitness of an evaluated tour is remembered; every way of changing the
// tour, or the problem's data, must still give what a full evaluation gives.
TEST(SolutionFitness, FollowsEveryChangeOfTheTourAndOfTheProblem) {
    struct Change {
        const char* name;
        void (*apply)(Solution& sol, int& held, Problem& pbm, const Problem& other);
    };
    const Change changes[] = {
        {"write through a reference held across the evaluation",
         [](Solution&, int& held, Problem&, const Problem&) { held = 3; }},
        {"reversal",
         [](Solution& sol, int&, Problem&, const Problem&) { sol.routes().invert(1, 2); }},
        {"bytes",
         [](Solution& sol, int&, Problem&, const Problem&) {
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
             other.fitness();
             sol = other;
         }},
        {"assignment from a solution of another problem",
         [](Solution& sol, int&, Problem&, const Problem& other_pbm) {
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
             ASSERT_TRUE(pbm.read(is, "again", error)) << error;
         }},
    };
    for (const Change& c : changes) {
        auto pbm = problem_from(two_customers(0, 100));
        auto other = problem_from(two_customers(1, 30));
        Solution sol(*pbm);
        set_tour(sol, range(1, 17));
        int& held = sol.pos(1);
        ASSERT_DOUBLE_EQ(sol.fitness(), 9997980.0);
        c.apply(sol, held, *pbm, *other);
        Solution fresh(*pbm);
        for (unsigned int i = 0; i < sol.dimension(); i++)
            fresh.pos(static_cast<int>(i)) = sol.pos(static_cast<int>(i));
        EXPECT_EQ(sol.fitness(), fresh.fitness()) << c.name;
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
    a.pos(0) = 17;
    EXPECT_EQ(b.pos(0), 1);
    EXPECT_EQ(c.pos(0), 1);
    EXPECT_EQ(&c.pbm(), pbm.get());
}

TEST(SolutionCompare, ComparesProblemsNotTours) {
    auto pbm = problem_from(two_customers());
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
    EXPECT_EQ(os.str().size(), 51u);
    EXPECT_EQ(os.str(), " 1  3  2  4  5  6  7  8  9 10 11 12 13 14 15 16 17 ");
}

TEST(SolutionText, ReadsDimensionIntegers) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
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
    b.to_Solution(a.to_String());
    EXPECT_EQ(tour_of(a), tour_of(b));
}

TEST(SolutionPrint, OneLinePerRouteAndTheTravelTime) {
    auto pbm = problem_from(two_customers());
    Solution sol(*pbm);
    set_tour(sol, concat({1, 3, 2}, range(4, 17)));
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
    EXPECT_NE(out.find(" Ruta 16 = 0 1 2 0\nCost = 20\n"), std::string::npos) << out;
}
