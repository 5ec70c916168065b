// The biased fitness, the survivors it keeps, the selections built on it,
// and the repair of infeasible offspring, on hand-made populations.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "biased_reference.hh"
#include "pro/Biased_Fitness.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/SetUpParams.hh"
#include "req/Penalty_Policy.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

using namespace Varlo;

namespace {

// Members with the given fitness (lower better), feasible unless listed,
// and the distances of `far` to every other; 0.5 between the others but
// for the `clone` pair at 0.
struct Table {
    std::vector<double> fitness;
    std::vector<int> infeasible;
    int far = -1;
    std::pair<int, int> clone{-1, -1};
};

void load(Biased_Fitness& b, const Table& t) {
    const int n = static_cast<int>(t.fitness.size());
    b.reset(n, minimize);
    for (int i = 0; i < n; i++) {
        const bool infeasible =
            std::find(t.infeasible.begin(), t.infeasible.end(), i) != t.infeasible.end();
        b.member(i, t.fitness[i], !infeasible);
        for (int j = 0; j < i; j++) {
            double d = i == t.far || j == t.far ? 1.0 : 0.5;
            if ((i == t.clone.first && j == t.clone.second) ||
                (j == t.clone.first && i == t.clone.second))
                d = 0.0;
            b.distance(i, j, d);
        }
    }
}

} // namespace

// Five members, each mean distance over all four others (fewer than
// closest): 0.35, 0.325, 0.275, 0.3, 0.75. Ranks by fitness 0..4 and by
// diversity 4, 0, 1, 3, 2 over 4, the diversity weighted 1 - 4/5.
TEST(BiasedFitness, RanksByFitnessAndByDiversityContribution) {
    Biased_Fitness b;
    b.reset(5, minimize);
    const double d[5][5] = {{0, 0.1, 0.2, 0.3, 0.8},
                            {0.1, 0, 0.1, 0.2, 0.9},
                            {0.2, 0.1, 0, 0.1, 0.7},
                            {0.3, 0.2, 0.1, 0, 0.6},
                            {0.8, 0.9, 0.7, 0.6, 0}};
    for (int i = 0; i < 5; i++) {
        b.member(i, 10.0 * (i + 1), true);
        for (int j = 0; j < i; j++)
            b.distance(i, j, d[i][j]);
    }
    b.compute();
    const double expected[5] = {0.0 + 0.2 * 0.25, 0.25 + 0.2 * 0.5, 0.5 + 0.2 * 1.0,
                                0.75 + 0.2 * 0.75, 1.0 + 0.2 * 0.0};
    for (int i = 0; i < 5; i++)
        EXPECT_DOUBLE_EQ(b.value(i), expected[i]) << "member " << i;
}

// Each group is ranked on its own: a lone infeasible member is the best of its kind.
TEST(BiasedFitness, FeasibleAndInfeasibleAreRankedApart) {
    Biased_Fitness b;
    Table t;
    t.fitness = {5, 1, 2, 3};
    t.infeasible = {1};
    load(b, t);
    b.compute();
    EXPECT_DOUBLE_EQ(b.value(1), 0.0);
    EXPECT_DOUBLE_EQ(b.value(2), 0.0) << "the best feasible";
    EXPECT_DOUBLE_EQ(b.value(0), 1.0) << "the worst feasible, no diversity to make up";
}

// Seven feasible members down to five: the clone pair (1, 2) loses its
// worse member first, though its fitness is third best; then, among six with
// the diversity weighted 1 - 4/6, member 5 (fitness 6, no diversity of
// note: 0.8 + 1/3) goes before member 6 (the worst fitness, but the most
// diverse: 1.0 + 0).
TEST(BiasedFitness, SurvivorsLoseClonesFirstThenTheWorstBiasedFitness) {
    Biased_Fitness b;
    Table t;
    t.fitness = {1, 2, 3, 4, 5, 6, 7};
    t.far = 6;
    t.clone = {1, 2};
    load(b, t);
    std::vector<int> order;
    b.survivors(5, order);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 4, 6, 2, 5}));
}

// Each kind keeps half of what remains when it can; a kind that is short
// leaves its share to the other.
TEST(BiasedFitness, SurvivorsShareThePlacesBetweenTheKinds) {
    struct Case {
        std::vector<int> infeasible;
        int keep;
        int feasible_kept;
    };
    const Case cases[] = {
        {{0, 1, 2, 3, 4, 5, 6}, 6, 3}, // 3 feasible of 10: all kept, 3 infeasible
        {{7, 8, 9}, 6, 3},             // 7 feasible: 3 and the 3 infeasible
        {{8, 9}, 6, 4},                // 2 infeasible only: 4 feasible
        {{}, 6, 6},
    };
    for (const Case& c : cases) {
        Biased_Fitness b;
        Table t;
        t.fitness = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        t.infeasible = c.infeasible;
        load(b, t);
        std::vector<int> order;
        b.survivors(c.keep, order);
        ASSERT_EQ(order.size(), 10u);
        int feasible = 0;
        for (int k = 0; k < c.keep; k++)
            feasible +=
                std::find(c.infeasible.begin(), c.infeasible.end(), order[k]) == c.infeasible.end()
                    ? 1
                    : 0;
        EXPECT_EQ(feasible, c.feasible_kept) << ::testing::PrintToString(c.infeasible);
    }
}

namespace {

void load(Biased_Fitness& b, const pro_test::Biased_Table& t) {
    const int n = t.size();
    b.reset(n, t.direction);
    for (int i = 0; i < n; i++) {
        b.member(i, t.fitness[i], t.feasible[i]);
        for (int j = 0; j < i; j++)
            b.distance(i, j, t.distance[i][j]);
    }
}

} // namespace

// Random tables of both kinds, with ties and clones (across the kinds too),
// big enough that the closest and elite counts both bite, against the plain reference.
TEST(BiasedFitness, ValuesAndSurvivorsOfRandomTablesAreThoseOfThePlainReference) {
    std::mt19937 gen(29);
    for (int trial = 0; trial < 400; trial++) {
        const int n = 1 + static_cast<int>(gen() % 16);
        const pro_test::Biased_Table t = pro_test::random_biased_table(gen, n);
        Biased_Fitness b;
        load(b, t);
        b.compute();
        const std::vector<double> expected = t.biased(
            std::vector<bool>(n, true), Diversity_Tuning().closest, Diversity_Tuning().elite);
        for (int i = 0; i < n; i++)
            ASSERT_NEAR(b.value(i), expected[i], 1e-12) << "trial " << trial << " member " << i;
        const int keep = 1 + static_cast<int>(gen() % n);
        std::vector<int> order;
        load(b, t);
        b.survivors(keep, order);
        ASSERT_EQ(order, t.survivors(keep, Diversity_Tuning().closest, Diversity_Tuning().elite))
            << "trial " << trial << ", " << n << " members, keep " << keep;
    }
}

namespace {

// Two customers 100 from the depot and 1 apart, demand 6 each, capacity 10:
// one route (201.005 plus twice the load weight) is cheaper below a weight
// of 99.5. The instance's own weight, 100.005 / 6, joins them; ten times it
// splits them.
const char* const kFarPair = "2 10 1000 0 0\n0 0\n100 0 6\n100 1 6\n";

struct Island {
    Problem pbm;
    std::unique_ptr<Operator_Pool> pool;
    std::unique_ptr<SetUpParams> setup;

    explicit Island(const std::string& intra) {
        std::istringstream in(kFarPair);
        in >> pbm;
        pool.reset(new Operator_Pool(pbm));
        setup.reset(new SetUpParams(*pool));
        std::istringstream cfg(
            "General\n1\n5\n4\n4\n1\n0\nSelections\n7 2\n8 0\nIntra-Operators\n" + intra);
        cfg >> *setup;
    }
};

} // namespace

TEST(Repair, InfeasibleOffspringSearchedWithStricterWeightsJoinWhenFeasible) {
    Island island("7 1.0\n9 1.0 0.3\n");
    Population pop(island.pbm, *island.setup);
    const auto& policy = dynamic_cast<const Penalty_Policy&>(pop.policy());
    EXPECT_DOUBLE_EQ(policy.weights().load, island.pbm.distance(0, 2) / 6);
    testing::internal::CaptureStdout();
    pop.initialize();
    testing::internal::GetCapturedStdout();
    pop.evolution();
    const int a = pop.offsprings().size();
    for (int i = 0; i < a; i++)
        EXPECT_FALSE(pop.offsprings()[i]->feasible()) << "one route at the island's weight";
    ASSERT_EQ(pop.repaired(), a) << "every one repaired";
    for (int k = 0; k < pop.repaired(); k++)
        EXPECT_TRUE(pop.candidates()[a + k]->feasible());
    bool feasible_parent = false;
    for (int i = 0; i < pop.parents().size(); i++)
        feasible_parent = feasible_parent || pop.parents()[i]->feasible();
    EXPECT_TRUE(feasible_parent) << "the repaired plans reach the next generation";
}

TEST(Repair, NoneWithoutItsOperatorOrAtProbabilityZero) {
    for (const char* intra : {"7 1.0\n", "7 1.0\n9 0 0.3\n"}) {
        Island island(intra);
        Population pop(island.pbm, *island.setup);
        testing::internal::CaptureStdout();
        pop.initialize();
        testing::internal::GetCapturedStdout();
        pop.evolution();
        EXPECT_EQ(pop.repaired(), 0) << intra;
    }
}

namespace {

struct Tiny {
    Operator_Pool pool{pro_test_tiny()};
    SetUpParams setup{pool};

    static const Problem& pro_test_tiny() {
        static Problem* pbm = [] {
            auto* p = new Problem();
            std::ifstream in(std::string(VRP_TEST_DATA) + "/tiny.txt");
            in >> *p;
            return p;
        }();
        return *pbm;
    }

    explicit Tiny(unsigned int restart) {
        std::istringstream cfg("General\n1\n5\n8\n6\n1\n0\nSelections\n7 2\n8 " +
                               std::to_string(restart) +
                               "\nIntra-Operators\n3 1.0\n6 1.0\n7 1.0\n9 0.5 0.3\n");
        cfg >> setup;
    }
};

std::vector<double> fitness_of(const Population& pop) {
    std::vector<double> f;
    for (int i = 0; i < pop.parents().size(); i++)
        f.push_back(pop.parents()[i]->fitness());
    return f;
}

double best_feasible(const Population& pop) {
    double best = -1e300;
    for (int i = 0; i < pop.parents().size(); i++)
        if (pop.parents()[i]->feasible())
            best = std::max(best, pop.parents()[i]->fitness());
    return best;
}

// Generations of the same seed with and without a restart after one
// generation without a better feasible plan: the same until the restart,
// which keeps the best feasible plan and replaces the others by random tours.
std::vector<std::vector<double>> generations(unsigned int restart, std::vector<double>& best) {
    Tiny t(restart);
    Population pop(Tiny::pro_test_tiny(), t.setup);
    random_seed(5);
    testing::internal::CaptureStdout();
    pop.initialize();
    testing::internal::GetCapturedStdout();
    std::vector<std::vector<double>> out;
    for (int g = 0; g < 8; g++) {
        pop.evolution();
        out.push_back(fitness_of(pop));
        best.push_back(best_feasible(pop));
    }
    return out;
}

} // namespace

TEST(Restart, KeepsTheBestFeasiblePlanAndStartsTheOthersAgain) {
    std::vector<double> best_with, best_without;
    const auto with = generations(1, best_with);
    const auto without = generations(0, best_without);
    int g = 0;
    while (g < 8 && with[g] == without[g])
        g++;
    ASSERT_LT(g, 8) << "a restart within eight generations";
    ASSERT_GT(g, 0) << "not before a generation without a better plan";
    EXPECT_EQ(best_with[g], best_without[g - 1]) << "the best feasible plan kept";
    double mean_with = 0, mean_without = 0;
    for (double f : with[g])
        mean_with += f;
    for (double f : without[g])
        mean_without += f;
    EXPECT_LT(mean_with, mean_without) << "the others random tours";
}
