// The reversal climb prices each try from the routes it touches; it must
// keep exactly the reversals that evaluating the whole tour keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "mutation_reference.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/SetUpParams.hh"
#include "req/Mutation.hh"
#include "req_support.hh"

using Varlo::Mutation;
using Varlo::Problem;
using Varlo::Solution;
using namespace req_test;

namespace {

const int kSeparators = 15;

// Tours that put the route structure at its edges, then random ones.
std::vector<std::vector<int>> tours_for(int n, std::mt19937& gen, int random_tours) {
    const std::vector<int> customers = range(1, n);
    const std::vector<int> separators = range(n + 1, n + kSeparators);
    std::vector<std::vector<int>> tours;
    // Every route empty but the final one.
    tours.push_back(concat(separators, customers));
    // Every customer in the first route: the heaviest load there is.
    tours.push_back(concat(customers, separators));
    // Separators at both ends, the customers reversed between them.
    tours.push_back(
        concat(concat(range(n + 1, n + 7), reversed(customers)), range(n + 8, n + kSeparators)));
    // Empty routes in pairs between short routes.
    std::vector<int> paired;
    int c = 1;
    for (int k = 0; k < kSeparators; k++) {
        paired.push_back(n + 1 + k);
        if (k % 2 == 1)
            for (int r = 0; r < 3 && c <= n; r++)
                paired.push_back(c++);
    }
    while (c <= n)
        paired.push_back(c++);
    tours.push_back(paired);
    std::vector<int> all = concat(customers, separators);
    for (int k = 0; k < random_tours; k++) {
        std::shuffle(all.begin(), all.end(), gen);
        tours.push_back(all);
    }
    return tours;
}

struct Outcome {
    int climbs = 0;
    int changed = 0;
};

// Climbs from `tour` both ways with the same draws; the tours, and the
// generator's state afterwards, must agree.
void expect_same_climb(const Problem& pbm, const std::vector<int>& tour, long seed,
                       Outcome& outcome) {
    const Mutation mutation;
    Solution plain(pbm), fast(pbm);
    set_tour(plain, tour);
    set_tour(fast, tour);
    random_seed(seed);
    reference_mutate(plain);
    const double next_plain = rand01();
    random_seed(seed);
    mutation.mutate(fast);
    const double next_fast = rand01();

    outcome.climbs++;
    outcome.changed += tour_of(plain) != tour;
    ASSERT_EQ(tour_of(fast), tour_of(plain)) << "seed " << seed;
    ASSERT_EQ(next_fast, next_plain) << "seed " << seed;
    ASSERT_TRUE(fast.is_permutation());
}

void expect_same_climbs(const Problem& pbm, std::mt19937& gen, int random_tours,
                        const std::vector<long>& seeds, Outcome& outcome) {
    const std::vector<std::vector<int>> tours = tours_for(pbm.nCustomers(), gen, random_tours);
    for (std::size_t k = 0; k < tours.size(); k++)
        for (long seed : seeds) {
            SCOPED_TRACE("tour " + std::to_string(k));
            expect_same_climb(pbm, tours[k], seed, outcome);
            if (testing::Test::HasFatalFailure())
                return;
        }
}

// An instance with random points and demands; the limits are drawn so that
// some routes break the capacity or the route time and others do not.
std::string random_instance(std::mt19937& gen, int n) {
    std::uniform_int_distribution<int> coordinate(-60, 60), demand(0, 25), service(0, 6);
    std::uniform_int_distribution<int> capacity(10, 80), route_time(60, 400);
    std::ostringstream os;
    os << n << ' ' << capacity(gen) << ' ' << route_time(gen) << ' ' << service(gen) << " 0\n";
    os << coordinate(gen) << ' ' << coordinate(gen) << '\n';
    for (int c = 1; c <= n; c++)
        os << coordinate(gen) << ' ' << coordinate(gen) << ' ' << demand(gen) << '\n';
    return os.str();
}

TEST(MutationIncremental, MatchesThePlainClimbOnTheDataFiles) {
    // CMT01 has no effective route-time limit and no service time; CMT06 has
    // both; tiny has six customers, fewer than its routes.
    const char* const files[] = {"CMT01.txt", "CMT06.txt", "tiny.txt"};
    std::mt19937 gen(2024);
    Outcome outcome;
    for (const char* file : files) {
        SCOPED_TRACE(file);
        auto pbm = problem_from_file(file);
        expect_same_climbs(*pbm, gen, 8, {1, 2, 3, 17, 99}, outcome);
        if (HasFatalFailure())
            return;
    }
    // Most climbs keep reversals, so the comparison is not between idle runs.
    EXPECT_GT(outcome.changed, outcome.climbs * 3 / 4);
}

TEST(MutationIncremental, MatchesThePlainClimbOnRandomInstances) {
    const int sizes[] = {0, 1, 2, 3, 5, 8, 13, 21, 40};
    std::mt19937 gen(7);
    Outcome outcome;
    for (int n : sizes)
        for (int k = 0; k < 12; k++) {
            const std::string text = random_instance(gen, n);
            SCOPED_TRACE(text);
            auto pbm = problem_from(text);
            expect_same_climbs(*pbm, gen, 3, {5, 6}, outcome);
            if (HasFatalFailure())
                return;
        }
    EXPECT_GT(outcome.changed, outcome.climbs / 2);
}

TEST(MutationIncremental, MatchesThePlainClimbAfterEarlierClimbs) {
    // Later generations climb from tours that are already locally good, where
    // most tries are close to neutral.
    auto pbm = problem_from_file("CMT06.txt");
    std::mt19937 gen(11);
    const Mutation mutation;
    Outcome outcome;
    for (const std::vector<int>& start : tours_for(pbm->nCustomers(), gen, 4)) {
        Solution sol(*pbm);
        set_tour(sol, start);
        for (long round = 1; round <= 4; round++) {
            random_seed(100 + round);
            mutation.mutate(sol);
            expect_same_climb(*pbm, tour_of(sol), 200 + round, outcome);
            if (HasFatalFailure())
                return;
        }
    }
}

// The pool's mutation climbing the plain way, for whole generations.
class Plain_Mutation : public Mutation {
public:
    void execute(Rarray<Solution*>& sols) const override {
        for (int i = 0; i < sols.size(); i++)
            if (rand01() <= probability[0])
                reference_mutate(*sols[i]);
    }
};

struct Evolved {
    std::vector<std::vector<int>> parents;
    double next_draw;
};

// Five generations of a small population that mutates every offspring.
Evolved evolve(const Problem& pbm, bool plain) {
    Varlo::Operator_Pool pool(pbm);
    Varlo::SetUpParams params(pool);
    std::istringstream cfg("General\n1\n5\n8\n8\n1\n0\nSelections\n1 2\n4 0\n"
                           "Intra-Operators\n0 0.8\n1 1.0\n"
                           "Inter-Operators\n0 25 1 1 2 5 1\nLAN-configuration\n10\n0\n1\n");
    cfg >> params;
    if (plain) {
        Rlist_item<Varlo::Intra_Operator>& item = pool.intra_operators().get_at(1);
        auto* op = new Plain_Mutation();
        char line[] = "1 1.0";
        op->setup(line);
        delete item.useful_data;
        item.useful_data = op; // the pool owns it from here
    }
    Varlo::Population pop(pbm, params);
    random_seed(31);
    testing::internal::CaptureStdout();
    pop.initialize();
    testing::internal::GetCapturedStdout();
    for (int g = 0; g < 5; g++)
        pop.evolution();
    Evolved run;
    for (int i = 0; i < pop.parents().size(); i++)
        run.parents.push_back(tour_of(*pop.parents()[i]));
    run.next_draw = rand01();
    return run;
}

TEST(MutationIncremental, GenerationsMatchThoseOfThePlainClimb) {
    auto pbm = problem_from_file("CMT06.txt");
    const Evolved fast = evolve(*pbm, false);
    const Evolved plain = evolve(*pbm, true);
    EXPECT_EQ(fast.parents, plain.parents);
    EXPECT_EQ(fast.next_draw, plain.next_draw);
}

} // namespace
