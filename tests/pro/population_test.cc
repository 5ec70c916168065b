/*
 * Runs whole populations on the tiny instance, with a fixed seed, and compares them with values
 * worked out independently from the solutions. Config and Engine turn a few numbers into a
 * SetUpParams, from which each test builds its Population. A test then either calls evolution() or
 * walks through its phases by hand: select_parents, evaluate_offsprings, select_offsprings,
 * evaluate_parents. Those phases share one fitness table, which describes the candidates in
 * mid-generation and the parents again at the end. Settings that cannot run are checked as death
 * tests.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "Quorra/netstream.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Population.hh"
#include "pro/Selection_Biased.hh"
#include "pro/SetUpParams.hh"
#include "pro_fixtures.hh"
#include "req/Solution.hh"
#include "req/Penalty_Policy.hh"

namespace {

// The island's weights, as its routing policy prices plans.
Varlo::Penalty_Weights weights_of(const Varlo::Population& pop) {
    // The cast is to a reference, so a policy of another type throws std::bad_cast here instead of
    // giving wrong weights.
    return dynamic_cast<const Varlo::Penalty_Policy&>(pop.policy()).weights();
}
} // namespace

using namespace Varlo;

namespace {

// The defaults are eight parents and six offspring that compete together, with selection number 0
// in both phases and no intra operators. Tests change just the fields they are about.
struct Config {
    unsigned int p = 8;
    unsigned int a = 6;
    bool combine = true;
    unsigned int select_parents = 0;
    unsigned int parameter_parents = 0;
    unsigned int select_offsprings = 0;
    unsigned int parameter_offsprings = 0;
    std::string intra_lines; // lines of the Intra-Operators section
};

// A pool and a setup built from a Config, as the configuration reader does.
class Engine {
public:
    Operator_Pool pool{pro_test::tiny_problem()};
    // Must stay below pool: members are initialised in the order of declaration, and setup is
    // built from pool.
    SetUpParams setup{pool};

    explicit Engine(const Config& c) {
        // The section's heading comes first in the text, so an empty intra_lines still reads as a
        // section, one without operators.
        std::istringstream in("Intra-Operators\n" + c.intra_lines);
        in >> setup;
        setup.population_size(c.p);
        setup.population_additional_size(c.a);
        setup.combine(c.combine);
        setup.select_parents(c.select_parents);
        setup.parameter_select_parents(c.parameter_parents);
        setup.select_offsprings(c.select_offsprings);
        setup.parameter_select_offsprings(c.parameter_offsprings);
    }
};

// Keeps the order of the parents' positions, so that element i can be compared with table entry i.
std::vector<double> parents_fitness(const Population& pop) {
    std::vector<double> out;
    for (int i = 0; i < pop.parents().size(); i++)
        out.push_back(pop.parents()[i]->fitness());
    return out;
}

std::vector<double> offsprings_fitness(const Population& pop) {
    std::vector<double> out;
    for (int i = 0; i < pop.offsprings().size(); i++)
        out.push_back(pop.offsprings()[i]->fitness());
    return out;
}

// Fills the mating pool, then replaces the offspring by fresh random tours so
// that the candidates differ from the parents; their fitness, best first.
std::vector<double> fresh_candidates(Population& pop) {
    // Must come first because it fills the offspring. The tours written over them afterwards are
    // not in the fitness table, so a caller goes on with evaluate_offsprings and does not select
    // parents again.
    pop.select_parents();
    for (int i = 0; i < pop.offsprings().size(); i++)
        pop.offsprings()[i]->initialize();
    std::vector<double> candidates = parents_fitness(pop);
    for (double f : offsprings_fitness(pop))
        candidates.push_back(f);
    std::sort(candidates.begin(), candidates.end(), std::greater<double>());
    return candidates;
}

// The table is the parents' table: natural order, parents' fitness, and the
// summary fields agree with it.
void expect_parents_table(Population& pop) {
    const std::vector<double> f = parents_fitness(pop);
    Rarray<individual>& t = pop.fitness_values();
    // A failed ASSERT leaves just this helper, not the calling test. It is needed here because the
    // loop indexes f by the table's size.
    ASSERT_EQ(t.size(), static_cast<int>(f.size()));
    for (int i = 0; i < t.size(); i++) {
        EXPECT_EQ(t[i].index, i);
        EXPECT_EQ(t[i].fitness, f[i]);
    }
    // Both searches return the first of equal values, so on a tie the lowest position is expected.
    // With fitness 5, 7, 7 the upper position is 1.
    const auto max_it = std::max_element(f.begin(), f.end());
    const auto min_it = std::min_element(f.begin(), f.end());
    EXPECT_EQ(pop.upper_cost(), static_cast<unsigned int>(max_it - f.begin()));
    EXPECT_EQ(pop.lower_cost(), static_cast<unsigned int>(min_it - f.begin()));
    double sum = 0;
    for (double v : f)
        sum += v;
    EXPECT_DOUBLE_EQ(pop.average_cost(), sum / f.size());
}

void expect_permutations(const Rarray<Solution*>& sols) {
    for (int i = 0; i < sols.size(); i++)
        EXPECT_TRUE(sols[i]->is_permutation()) << "solution " << i;
}

// Seeds both C generators before each test, since selections draw from rand as well as drand48.
// Every test therefore sees the same tours, whichever tests ran before it.
class PopulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::srand(7);
        srand48(7);
    }
};

} // namespace

TEST_F(PopulationTest, InitializeBuildsTheParentsTable) {
    Engine e(Config{});
    Population pop(pro_test::tiny_problem(), e.setup);
    EXPECT_EQ(pop.parents().size(), 8);
    EXPECT_EQ(pop.offsprings().size(), 6);
    // Construction allocates the solutions but leaves the table empty; initialize() is what fills
    // it.
    EXPECT_EQ(pop.fitness_values().size(), 0);
    pop.initialize();
    expect_parents_table(pop);
    expect_permutations(pop.parents());

    // The instance maximises: best is the upper position, worst the lower.
    EXPECT_EQ(&pop.best_solution(), pop.parents()[pop.upper_cost()]);
    EXPECT_EQ(&pop.worst_solution(), pop.parents()[pop.lower_cost()]);
    EXPECT_EQ(pop.best_cost(), pop.fitness(pop.upper_cost()));
    EXPECT_EQ(pop.worst_cost(), pop.fitness(pop.lower_cost()));
    EXPECT_EQ(&pop.solution(3), pop.parents()[3]);

    const std::vector<double> f = parents_fitness(pop);
    double squares = 0;
    for (double v : f)
        squares += (v - pop.average_cost()) * (v - pop.average_cost());
    // This is the sample deviation, divided by one less than the number of parents: seven for the
    // eight here.
    EXPECT_NEAR(pop.standard_deviation(), std::sqrt(squares / (f.size() - 1)), 1e-6);
}

TEST_F(PopulationTest, EqualFitnessKeepsTheLowestPosition) {
    Engine e(Config{});
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    // Copies the tour into each parent's own object and leaves the pointers distinct, so
    // best_solution() can still be told apart by address. The table is stale until
    // evaluate_parents() runs.
    for (int i = 1; i < pop.parents().size(); i++)
        *pop.parents()[i] = *pop.parents()[0];
    pop.evaluate_parents();
    EXPECT_EQ(pop.upper_cost(), 0u);
    EXPECT_EQ(pop.lower_cost(), 0u);
    EXPECT_EQ(&pop.best_solution(), pop.parents()[0]);
    EXPECT_EQ(pop.standard_deviation(), 0.0);
}

// Islands that share one plan: every parent becomes the plan, and the table
// is theirs again, whatever the table held before (here the offspring's).
TEST_F(PopulationTest, AdoptedPlanIsEveryParent) {
    Engine e(Config{});
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    pop.evolution();
    Solution plan(pro_test::tiny_problem());
    plan.initialize();
    pop.adopt(plan);
    for (int i = 0; i < pop.parents().size(); i++)
        EXPECT_EQ(std::vector<int>(pop.parents()[i]->routes().get_first(),
                                   pop.parents()[i]->routes().get_first() + plan.dimension()),
                  std::vector<int>(plan.routes().get_first(),
                                   plan.routes().get_first() + plan.dimension()))
            << "parent " << i;
    expect_parents_table(pop);
    EXPECT_EQ(pop.best_cost(), plan.fitness());
    // Compared with a tolerance, because the average of equal values may be off by a rounding
    // error.
    EXPECT_NEAR(pop.standard_deviation(), 0.0, 1e-6);
}

TEST_F(PopulationTest, SingleParentHasNoDeviation) {
    Config c;
    // One parent makes the sample deviation 0 divided by 0, which is not a number. The generation
    // that follows shows that such a population still evolves.
    c.p = 1;
    c.a = 2;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    EXPECT_EQ(pop.average_cost(), pop.parents()[0]->fitness());
    EXPECT_TRUE(std::isnan(pop.standard_deviation()));
    pop.evolution();
    expect_parents_table(pop);
}

// Every selection number for both phases, every intra operator, with and
// without combination: the population stays a set of valid tours and every
// generation leaves the parents' table behind.
TEST_F(PopulationTest, EvolvesWithEverySelectionAndIntraOperator) {
    const char* intra_lines[] = {"0 0.9\n", "1 0.5\n", "2 0.9\n",
                                 "3 0.9\n", "4 0.9\n", "5 0.9\n",
                                 "6 0.9\n", "7 0.9\n", "0 1\n1 1\n2 1\n3 1\n4 1\n5 1\n6 1\n7 1\n"};
    const unsigned int parameters[] = {0, 3};
    for (const char* intra : intra_lines) {
        // Numbers 0 to 6 are crossed here, which gives 9 * 7 * 7 * 2 * 2 = 1764 setups of three
        // generations each. Selections 7 and 8 are run by the adaptive weight tests below.
        for (unsigned int sp = 0; sp < 7; sp++) {
            for (unsigned int so = 0; so < 7; so++) {
                for (unsigned int param : parameters) {
                    for (bool combine : {true, false}) {
                        Config c;
                        c.p = 10;
                        c.a = 7;
                        c.combine = combine;
                        c.select_parents = sp;
                        c.parameter_parents = param;
                        c.select_offsprings = so;
                        c.parameter_offsprings = param;
                        c.intra_lines = intra;
                        Engine e(c);
                        Population pop(pro_test::tiny_problem(), e.setup);
                        pop.initialize();
                        SCOPED_TRACE(::testing::Message()
                                     << "intra " << intra << " selections " << sp << "/" << so
                                     << " param " << param << " combine " << combine);
                        for (int g = 0; g < 3; g++) {
                            pop.evolution();
                            expect_parents_table(pop);
                        }
                        expect_permutations(pop.parents());
                        expect_permutations(pop.offsprings());
                        // Stops at the first setup that fails. The helpers' ASSERTs return only
                        // from the helpers, so without this the loops would go on and bury the
                        // first report.
                        if (HasFailure())
                            return;
                    }
                }
            }
        }
    }
}

// Repair with the adaptive weights (operator 9, probability 1): only an
// infeasible offspring is searched again, and only a copy that ends
// feasible joins the candidates. Without a searching operator no copy can.
TEST_F(PopulationTest, RepairTakesOnlyInfeasibleOffspringAndKeepsOnlyFeasibleCopies) {
    const struct {
        const char* intra;
        // Tells whether copies may be repaired at all. The two lists differ only in the line for
        // operator 7.
        bool searches;
    } cases[] = {{"0 1\n1 0.5\n7 1\n9 1 0.3\n", true}, {"0 1\n1 0.5\n9 1 0.3\n", false}};
    for (const auto& c : cases) {
        Config config;
        config.select_parents = 7;
        config.parameter_parents = 2;
        config.select_offsprings = 8;
        config.intra_lines = c.intra;
        Engine e(config);
        Population pop(pro_test::tiny_problem(), e.setup);
        pop.initialize();
        int repaired = 0, feasible_offspring = 0, infeasible_offspring = 0;
        for (int g = 0; g < 30; g++) {
            pop.evolution();
            int infeasible = 0;
            for (int i = 0; i < pop.offsprings().size(); i++)
                infeasible += pop.offsprings()[i]->feasible() ? 0 : 1;
            infeasible_offspring += infeasible;
            feasible_offspring += pop.offsprings().size() - infeasible;
            // An infeasible offspring gives at most one accepted copy, so the number of copies is
            // bounded by the infeasible offspring counted after the generation.
            ASSERT_LE(pop.repaired(), infeasible) << c.intra << " generation " << g;
            // Accepted copies stand behind the offspring in candidates(): with six offspring, copy
            // 0 is at place 6 and copy 1 at place 7.
            for (int k = 0; k < pop.repaired(); k++)
                ASSERT_TRUE(pop.candidates()[pop.offsprings().size() + k]->feasible())
                    << c.intra << " generation " << g << " copy " << k;
            repaired += pop.repaired();
        }
        // Both kinds of offspring must have turned up in the thirty generations, or the checks in
        // the loop would have proved nothing.
        EXPECT_GT(feasible_offspring, 0) << c.intra;
        EXPECT_GT(infeasible_offspring, 0) << c.intra;
        if (c.searches)
            EXPECT_GT(repaired, 0) << c.intra;
        else
            EXPECT_EQ(repaired, 0) << c.intra;
    }
}

// With adaptive weights the selections rank the parents by the island's
// weights, which price an infeasible plan otherwise than the fixed ones.
TEST_F(PopulationTest, ParentsTableIsPricedWithTheIslandsWeights) {
    Config config;
    config.select_parents = 7;
    config.parameter_parents = 2;
    config.select_offsprings = 8;
    config.intra_lines = "0 1\n1 0.5\n9 0 0.3\n";
    Engine e(config);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    // Weights equal to the default ones would price every plan alike and make the comparison below
    // empty.
    ASSERT_NE(weights_of(pop), Penalty_Weights());
    bool differs = false;
    // Round 0 looks at the table that initialize() left, and rounds 1 to 10 at the one after each
    // generation.
    for (int g = 0; g <= 10; g++) {
        if (g > 0)
            pop.evolution();
        const Rarray<individual>& t = pop.fitness_values();
        ASSERT_EQ(t.size(), pop.parents().size());
        for (int i = 0; i < t.size(); i++) {
            const Solution& s = *pop.parents()[t[i].index];
            ASSERT_EQ(t[i].fitness, s.fitness(weights_of(pop))) << "generation " << g << " entry " << i;
            // Remembers whether at least one parent had two different prices. If the weights never
            // mattered, the equality above would hold for a table priced with the fixed ones too.
            differs = differs || s.fitness(weights_of(pop)) != s.fitness();
        }
    }
    EXPECT_TRUE(differs) << "no infeasible parent: the weights were never seen";
}

TEST_F(PopulationTest, InterchangeWithoutInterOperatorsRestoresTheTable) {
    Engine e(Config{});
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    // Preparing the rank selection sorts the table, so its entries leave their natural order. The
    // final check can then pass only if interchange rebuilt the table.
    e.pool.selector(3).prepare(pop.fitness_values(), true);
    NetStream channel; // no inter operator is configured, so nothing travels
    pop.interchange(1, channel);
    expect_parents_table(pop);
}

TEST_F(PopulationTest, WithoutCombinationOnlyOffspringSurvive) {
    // The mating pool is the worst parent over and over; even though better
    // parents exist, the next generation holds only its copies.
    Config c;
    c.combine = false;
    // Selection 5 with position 1 picks the worst parent at each draw, so the whole mating pool is
    // copies of one plan. No intra operator is set up to change them.
    c.select_parents = 5;
    c.parameter_parents = 1;
    c.select_offsprings = 4;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    const double worst = pop.worst_cost();
    // If all parents had the same fitness, the final check would hold even with parents surviving.
    ASSERT_LT(worst, pop.best_cost());
    pop.evolution();
    for (double f : parents_fitness(pop))
        EXPECT_EQ(f, worst);
}

TEST_F(PopulationTest, BestSelectionWithCombinationKeepsTheBestCandidatesInOrder) {
    Config c;
    // Six parents and five offspring give eleven candidates for six places, so five must be
    // dropped.
    c.p = 6;
    c.a = 5;
    c.select_offsprings = 4;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    std::vector<double> candidates = fresh_candidates(pop);
    candidates.resize(c.p);

    // From here the phases run by hand: the table takes in all candidates, the survivors become
    // the parents, and the last call makes the table theirs again.
    pop.evaluate_offsprings();
    EXPECT_EQ(pop.fitness_values().size(), 11);
    pop.select_offsprings();
    pop.evaluate_parents();
    // The comparison covers the order too: the best selection walks down its sorted table, so the
    // best candidate lands at position 0.
    EXPECT_EQ(parents_fitness(pop), candidates);
}

TEST_F(PopulationTest, BestDistinctSurvivorsAreDistinctWhileThereAreEnough) {
    // Parents in two groups of clones, random offspring: the next generation
    // takes every distinct candidate, best first, then the best clones.
    Config c;
    c.p = 8;
    c.a = 3;
    c.select_offsprings = 6;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    // Parent 2 copies parent 0, parent 3 copies parent 1, and so on, which gives two groups of
    // four. Parents 0 and 1 keep their own tours, as i = 1 assigns parent 1 to itself.
    for (int i = 1; i < pop.parents().size(); i++)
        *pop.parents()[i] = *pop.parents()[i % 2];
    pop.evaluate_parents();
    std::vector<double> distinct, clones;
    // The values come best first, so comparing with the last distinct one is enough. For 5, 5, 4
    // the distinct values are 5 and 4, and the second 5 goes to the clones.
    for (double f : fresh_candidates(pop))
        (distinct.empty() || distinct.back() - f > 1e-6 ? distinct : clones).push_back(f);
    // Two groups of parents and three offspring give at most five distinct values for eight
    // places.
    ASSERT_LT(distinct.size(), c.p) << "the case needs clones to fill the generation";
    std::vector<double> expected = distinct;
    expected.insert(expected.end(), clones.begin(), clones.end());
    expected.resize(c.p);

    pop.evaluate_offsprings();
    pop.select_offsprings();
    pop.evaluate_parents();
    EXPECT_EQ(parents_fitness(pop), expected);
}

TEST_F(PopulationTest, BestSelectionWithoutCombinationSortsTheMatingPool) {
    Config c;
    c.p = 7;
    // As many offspring as parents and no combination: the whole mating pool survives, so the
    // generation can change its order but not its contents.
    c.a = 7;
    c.combine = false;
    c.select_parents = 1;
    // A tournament of two, so the pool may hold the same parent several times; its fitness values
    // are read after the draw for that reason.
    c.parameter_parents = 2;
    c.select_offsprings = 4;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    pop.select_parents();
    std::vector<double> pool = offsprings_fitness(pop);
    std::sort(pool.begin(), pool.end(), std::greater<double>());
    pop.evaluate_offsprings();
    // Without combination the table holds the seven offspring alone, not fourteen candidates.
    EXPECT_EQ(pop.fitness_values().size(), 7);
    pop.select_offsprings();
    pop.evaluate_parents();
    EXPECT_EQ(parents_fitness(pop), pool);
}

TEST_F(PopulationTest, SteadyStateReusesTableStorage) {
    Config c;
    c.combine = false;
    // Equal sizes without combination keep the table at eight entries in both phases, so nothing
    // calls for a new allocation.
    c.a = c.p;
    c.select_offsprings = 3;
    c.intra_lines = "1 0.5\n";
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    // Taken after initialize(), because the table is empty before it. An equal address after five
    // generations means the entries stayed in the same storage.
    const individual* storage = pop.fitness_values().get_first();
    for (int g = 0; g < 5; g++)
        pop.evolution();
    EXPECT_EQ(pop.fitness_values().get_first(), storage);
}

TEST_F(PopulationTest, AssignmentCopiesParentsIntoOwnSolutions) {
    Engine e(Config{});
    Population a(pro_test::tiny_problem(), e.setup);
    Population b(pro_test::tiny_problem(), e.setup);
    a.initialize();
    b.initialize();
    a = b;
    for (int i = 0; i < a.parents().size(); i++) {
        // The pointers must differ while the tours agree. With shared solutions, a change to one
        // population would show in the other.
        EXPECT_NE(a.parents()[i], b.parents()[i]);
        for (unsigned int k = 0; k < a.parents()[i]->dimension(); k++)
            ASSERT_EQ(a.parents()[i]->pos(k), b.parents()[i]->pos(k));
    }
}

TEST_F(PopulationTest, PrintsTheParents) {
    Config c;
    c.p = 2;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    pop.initialize();
    std::ostringstream expected, got;
    const std::string dashes(63, '-');
    expected << dashes << "\n"
             << "                           PRESENT POPULATION                    \n\n"
             << *pop.parents()[0] << "\n"
             << *pop.parents()[1] << "\n\n"
             << dashes << "\n";
    got << pop;
    EXPECT_EQ(got.str(), expected.str());

    std::istringstream in("1 2 3");
    in >> pop;
    // Position 0 also shows that the stream did not fail, since tellg() gives -1 on a failed
    // stream.
    EXPECT_EQ(in.tellg(), 0) << "reading a population consumes nothing";
}

using PopulationDeathTest = PopulationTest;

TEST_F(PopulationDeathTest, EmptySetsCannotRun) {
    struct Case {
        unsigned int p, a;
        const char* condition;
    };
    const Case cases[] = {{0, 4, "population_size>=1"}, {4, 0, "population_additional_size>=1"}};
    for (const Case& c : cases) {
        Config cfg;
        cfg.p = c.p;
        cfg.a = c.a;
        Engine e(cfg);
        // The child process does the construction as well, so the test does not depend on which of
        // the three steps refuses the empty set.
        EXPECT_EXIT(
            {
                Population pop(pro_test::tiny_problem(), e.setup);
                pop.initialize();
                pop.evolution();
            },
            ::testing::ExitedWithCode(1), pro_test::fatal_check(c.condition));
    }
}

TEST_F(PopulationDeathTest, UnknownSelectionFailsAtFirstUse) {
    Config c;
    c.select_parents = 9;
    Engine e(c);
    Population pop(pro_test::tiny_problem(), e.setup);
    // Runs outside the death test, so both the constructor and initialize() must accept number 9.
    // It is one past the last selector and is refused once evolution() looks it up.
    pop.initialize();
    EXPECT_EXIT(pop.evolution(), ::testing::ExitedWithCode(1),
                pro_test::fatal_check("index < _selectors.size()"));
}

TEST_F(PopulationDeathTest, SizesBeyondTheMachinesMemoryAreMessage7) {
    // Without the up-front refusal these sizes would run the machine out of
    // memory one solution at a time.
    const unsigned int huge = 2000000000u;
    // Each row makes one of the two sets huge and keeps the other small, so the parents and the
    // offspring are each tested. The value still fits a signed 32-bit int.
    const unsigned int sizes[][2] = {{huge, 4}, {4, huge}};
    for (const auto& s : sizes) {
        Config c;
        c.p = s[0];
        c.a = s[1];
        Engine e(c);
        // EXPECT_EXIT matches its pattern against standard error, so the block first points
        // standard output there. Without that the message would not be seen.
        EXPECT_EXIT(
            {
                dup2(2, 1); // the numbered message goes to standard output
                Population pop(pro_test::tiny_problem(), e.setup);
            },
            ::testing::ExitedWithCode(255), "No avalible memory");
    }
}
