#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "req/Mutation.hh"
#include "req_support.hh"

using Varlo::Mutation;
using Varlo::Solution;
using namespace req_test;

TEST(Mutation, NeverLowersTheFitness) {
    auto pbm = problem_from_file("CMT06.txt");
    Mutation mutation;
    Solution sol(*pbm);
    for (long seed = 1; seed <= 10; seed++) {
        random_seed(seed);
        shuffle(sol);
        const double before = sol.fitness();
        mutation.mutate(sol);
        EXPECT_GE(sol.fitness(), before) << seed;
        EXPECT_TRUE(sol.is_permutation()) << seed;
    }
}

TEST(Mutation, LeavesATourThatNoReversalImproves) {
    // One customer per route is optimal for the two-customer instance: every
    // reversal either keeps the cost or puts both customers in one route.
    auto pbm = problem_from(two_customers());
    Mutation mutation;
    Solution sol(*pbm);
    const std::vector<int> best = concat({1, 3, 2}, range(4, 17));
    for (long seed = 1; seed <= 5; seed++) {
        set_tour(sol, best);
        random_seed(seed);
        mutation.mutate(sol);
        EXPECT_EQ(tour_of(sol), best) << seed;
    }
}

TEST(Mutation, OneDrawPerPairOfPositions) {
    auto pbm = problem_from_file("tiny.txt");
    Mutation mutation;
    Solution sol(*pbm);
    const int D = static_cast<int>(sol.dimension());
    random_seed(4);
    shuffle(sol);
    random_seed(9);
    for (int k = 0; k < D * (D - 1) / 2; k++)
        rand01();
    const double expected = rand01();
    const int expected_int = rand();
    random_seed(9);
    mutation.mutate(sol);
    EXPECT_EQ(rand01(), expected);
    EXPECT_EQ(rand(), expected_int); // no integer draws
}

TEST(Mutation, KeepsAnImprovementBelowOneUnit) {
    // Customers 1 (100,0), 2 (100,1), 3 (103,3) in one route: visiting them in
    // the order 1 2 3 instead of 1 3 2 saves about 0.2. Near 10000000 both
    // fitness values round to the same float, so comparing floats would undo it.
    auto pbm = problem_from("3 10 999999 0 0\n0 0\n100 0 1\n100 1 1\n103 3 1\n");
    Solution sol(*pbm), better(*pbm);
    const std::vector<int> start = concat({1, 3, 2}, range(4, 18));
    const std::vector<int> improved = concat({1, 2, 3}, range(4, 18));
    set_tour(sol, start);
    set_tour(better, improved);
    const double gain = better.fitness() - sol.fitness();
    ASSERT_GT(gain, 0.0);
    ASSERT_LT(gain, 1.0);
    ASSERT_EQ(static_cast<float>(better.fitness()), static_cast<float>(sol.fitness()));

    // Reversing positions 1..2 is the only improvement from the start, and
    // nothing improves on it; that pair is tried on the D-th draw.
    Mutation mutation;
    const int D = static_cast<int>(sol.dimension());
    int kept = 0;
    for (long seed = 1; seed <= 12; seed++) {
        random_seed(seed);
        for (int k = 0; k < D - 1; k++)
            rand01();
        const bool tried = rand01() < Mutation::prob;
        set_tour(sol, start);
        random_seed(seed);
        mutation.mutate(sol);
        EXPECT_EQ(tour_of(sol), tried ? improved : start) << seed;
        kept += tried;
    }
    EXPECT_GT(kept, 0);
}
