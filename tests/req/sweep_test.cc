// The constructed first tours of large instances: permutations whose routes
// keep the capacity and the route-time limit, different from one draw to the
// next; small instances keep the random tours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "Quorra/random.hh"
#include "random_instance.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

using Varlo::Problem;
using Varlo::Solution;

namespace {

Problem random_problem(int n, double max_route_time, int service, unsigned seed) {
    return Random_Instance{1000, 110, max_route_time, service, Problem::Rounding::nearest_integer}
        .make(n, seed);
}

struct Case {
    const char* name;
    double max_route_time;
    int service;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Sweep : public testing::TestWithParam<Case> {};

TEST_P(Sweep, FirstToursOfALargeInstanceAreFeasiblePermutations) {
    const Case& c = GetParam();
    Problem pbm = random_problem(Solution::kConstructedFrom, c.max_route_time, c.service, 3);
    pbm.route_slots(static_cast<int>(pbm.total_demand() / pbm.capacity()) * 2);
    srand48(5);
    srand(5);
    std::vector<std::vector<int>> seen;
    for (int k = 0; k < 4; k++) {
        Solution sol(pbm);
        sol.initialize();
        ASSERT_TRUE(sol.is_permutation()) << c.name;
        EXPECT_TRUE(sol.feasible()) << c.name << " draw " << k;
        const int* t = sol.routes().get_first();
        seen.emplace_back(t, t + sol.dimension());
    }
    for (std::size_t k = 1; k < seen.size(); k++)
        EXPECT_NE(seen[k], seen[0]) << c.name;
}

const Case cases[] = {
    {"capacity_only", 1e30, 0},
    {"route_time_binds", 2500.0, 10},
};

INSTANTIATE_TEST_SUITE_P(Table, Sweep, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

// Too few route slots: the last route takes the rest and the tour stays a permutation.
TEST(SweepShortOfSlots, StaysAPermutation) {
    Problem pbm = random_problem(Solution::kConstructedFrom, 1e30, 0, 4);
    pbm.route_slots(3);
    Solution sol(pbm);
    sol.initialize();
    EXPECT_TRUE(sol.is_permutation());
    EXPECT_FALSE(sol.feasible());
}

// Below the size the random tour stays: 5 x dimension swaps of the identity.
TEST(SweepBelowItsSize, TheRandomTourAsBefore) {
    Problem pbm = random_problem(Solution::kConstructedFrom - 1, 1e30, 0, 4);
    srand48(9);
    srand(9);
    Solution sol(pbm);
    sol.initialize();
    srand48(9);
    srand(9);
    std::vector<int> want(sol.dimension());
    for (unsigned i = 0; i < sol.dimension(); i++)
        want[i] = static_cast<int>(i) + 1;
    const float last = static_cast<float>(sol.dimension()) - 1.0f;
    for (unsigned k = 0; k < 5 * sol.dimension(); k++) {
        const int a = rand_int(0, last), b = rand_int(0, last);
        std::swap(want[a], want[b]);
    }
    const int* t = sol.routes().get_first();
    EXPECT_EQ(std::vector<int>(t, t + sol.dimension()), want);
}

// Customers in eight tight clusters, the depot at the square's edge, as real
// files (and the X set's generator) place them.
Problem clustered_problem(int n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> spread(0.0, 25.0);
    std::vector<double> cx, cy;
    for (int c = 0; c < 8; c++) {
        cx.push_back(1000.0 * unit(gen));
        cy.push_back(1000.0 * unit(gen));
    }
    std::vector<double> x{0.0}, y{500.0};
    std::vector<int> demand{0};
    for (int i = 1; i <= n; i++) {
        const int c = i % 8;
        x.push_back(std::round(cx[c] + spread(gen)));
        y.push_back(std::round(cy[c] + spread(gen)));
        demand.push_back(1 + static_cast<int>(10.0 * unit(gen)) % 10);
    }
    Problem pbm;
    pbm.build(x, y, demand, 100, 1e30, 0, 0.0, Problem::Rounding::nearest_integer);
    pbm.route_slots(static_cast<int>(pbm.total_demand() / pbm.capacity()) * 2);
    return pbm;
}

// The savings plan visits every customer once, keeps every limit and costs
// less than the best of several sweep plans of the same clustered instance
// (a sweep cuts clusters at its sector borders and crosses empty ground).
TEST(SavingsPlan, FeasibleEachCustomerOnceAndCheaperThanTheSweepOnClusters) {
    const Problem pbm = clustered_problem(2000, 21);
    srand48(6);
    srand(6);
    Solution savings(pbm);
    savings.initialize();
    ASSERT_TRUE(savings.is_permutation());
    std::vector<int> visits(static_cast<std::size_t>(pbm.nCustomers()) + 1, 0);
    for (unsigned i = 0; i < savings.dimension(); i++) {
        const int v = savings.pos(static_cast<int>(i));
        if (v <= pbm.nCustomers())
            visits[static_cast<std::size_t>(v)]++;
    }
    for (int v = 1; v <= pbm.nCustomers(); v++)
        ASSERT_EQ(visits[static_cast<std::size_t>(v)], 1) << v;
    EXPECT_TRUE(savings.feasible());
    double best_sweep = 1e300;
    for (int k = 0; k < 5; k++) {
        Solution sweep(pbm);
        sweep.sweep();
        ASSERT_TRUE(sweep.feasible());
        best_sweep = std::min(best_sweep, sweep.figures().travel);
    }
    EXPECT_LT(savings.figures().travel, best_sweep);
}

} // namespace
