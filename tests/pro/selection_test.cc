/*
 * Checks the selections by replaying their random draws. A test seeds the generator, works out the
 * expected choice from the same draws, seeds again with the same value and lets the selection
 * choose. A table entry holds an index that designates a solution in one of two arrays, so results
 * are compared by address. Selections that sort or rescale need prepare() before select_one(), and
 * prepare() changes the table in place. The biased selections are compared with a plain reference
 * on random tables, because their prepare() also looks at the solutions themselves.
 */
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "biased_reference.hh"
#include "pro/Selection_Biased.hh"
#include "pro_fixtures.hh"
#include "rank_reference.hh"
#include "req/Solution.hh"

using namespace Varlo;

namespace {

// Solutions to select from (only their addresses matter) and a fitness table.
class SelectionTest : public ::testing::Test {
protected:
    // Twelve solutions in two halves of six. The ten-entry tables below reach into both: index 9
    // designates second[3], which is owned[9].
    static constexpr int kSolutions = 12;
    std::vector<Solution*> owned;
    Rarray<Solution*> first{kSolutions / 2};
    Rarray<Solution*> second{kSolutions / 2};

    void SetUp() override {
        for (int i = 0; i < kSolutions; i++)
            owned.push_back(new Solution(pro_test::tiny_problem()));
        for (int i = 0; i < kSolutions / 2; i++) {
            first[i] = owned[i];
            second[i] = owned[kSolutions / 2 + i];
        }
    }
    void TearDown() override {
        // Deletes through owned alone; first and second hold the same pointers and own nothing.
        for (Solution* s : owned)
            delete s;
    }

    // A table in natural order with the given fitness values.
    static Rarray<individual> table(const std::vector<double>& fitness) {
        // The size is passed as one int, and each entry's index then equals its position until a
        // test or prepare() reorders the table.
        Rarray<individual> t(static_cast<int>(fitness.size()));
        for (int i = 0; i < t.size(); i++)
            t[i] = individual{i, fitness[i]};
        return t;
    }

    // The table index of the solution `s` designates.
    int index_of(const Solution& s) const {
        // Compares addresses, as the solutions' contents play no part. A result of -1 means the
        // reference is to none of the twelve.
        for (int i = 0; i < kSolutions; i++)
            if (owned[i] == &s)
                return i;
        return -1;
    }

    // With remplace true a selection looks for the entry to be replaced, so its preference is
    // turned round: the best selection order becomes worst first.
    Solution& pick(const Selection& sel, const Rarray<individual>& t, unsigned int param,
                   bool remplace = false) const {
        return sel.select_one(first, second, t, param, remplace);
    }
};

// The positions rand_int would draw after seeding with `seed`.
std::vector<int> draws(unsigned int seed, int count, int max) {
    // Leaves the generator advanced by count draws, so a caller must seed again before it runs the
    // selection. The upper bound max is itself a possible draw.
    std::srand(seed);
    std::vector<int> out;
    for (int i = 0; i < count; i++)
        out.push_back(rand_int(0, max));
    return out;
}

// The values 1 to 10, each once, so the order is never decided by a tie.
const std::vector<double> kSpread = {7, 3, 9, 1, 5, 8, 2, 6, 4, 10};

} // namespace

TEST_F(SelectionTest, RandomOverOneEntryReturnsThatEntry) {
    Selection random(maximize);
    Rarray<individual> t = table({42});
    for (unsigned int seed = 1; seed <= 20; seed++) {
        std::srand(seed);
        EXPECT_EQ(&pick(random, t, 0), first[0]);
    }
}

TEST_F(SelectionTest, IndexPastFirstArrayDesignatesSecondArray) {
    Selection random(maximize);
    Rarray<individual> t(1);
    // With six solutions in the first array, index 6 is the first of the second array, and index 9
    // below is its fourth.
    t[0] = individual{first.size(), 1.0};
    EXPECT_EQ(&pick(random, t, 0), second[0]);
    t[0].index = first.size() + 3;
    EXPECT_EQ(&pick(random, t, 0), second[3]);
}

TEST_F(SelectionTest, RandomDrawsOnePositionOfTheTable) {
    Selection random(minimize);
    Rarray<individual> t = table(kSpread);
    // A permuted table: the entry at the drawn position decides.
    t.invert();
    for (unsigned int seed = 1; seed <= 50; seed++) {
        // Only the position is drawn. After the inversion, position 2 holds index 7, so a
        // selection that took the draw itself for the index would return solution 2 and fail.
        const int r = draws(seed, 1, t.size() - 1)[0];
        std::srand(seed);
        EXPECT_EQ(index_of(pick(random, t, 0, true)), t[r].index) << "seed " << seed;
    }
}

TEST_F(SelectionTest, TournamentOfSizeZeroIsOneRandomDraw) {
    Selection random(maximize);
    Selection_Tournament tournament(maximize);
    Rarray<individual> t = table(kSpread);
    for (unsigned int seed = 1; seed <= 50; seed++) {
        std::srand(seed);
        Solution& expected = pick(random, t, 0);
        // The value that follows shows how far the generator has moved; a second hidden draw in
        // the tournament would make it differ.
        const int after_random = std::rand();
        std::srand(seed);
        EXPECT_EQ(&pick(tournament, t, 0), &expected);
        EXPECT_EQ(std::rand(), after_random) << "a size-0 tournament draws exactly once";
    }
}

TEST_F(SelectionTest, TournamentOfThreeKeepsTheFavouredCandidate) {
    struct Case {
        Direction dir;
        bool remplace;
        bool lowest_wins;
    };
    // The lowest fitness wins when minimising or replacing holds, but not when both do: replacing
    // while minimising looks for the worst, which is the highest.
    const Case cases[] = {
        {minimize, false, true},
        {minimize, true, false},
        {maximize, false, false},
        {maximize, true, true},
    };
    Rarray<individual> t = table(kSpread);
    for (const Case& c : cases) {
        Selection_Tournament tournament(c.dir);
        for (unsigned int seed = 1; seed <= 100; seed++) {
            int expected = -1;
            // The strict comparison keeps the earlier draw when a position comes up twice. The
            // table is in natural order, so positions can be compared with solution numbers
            // directly.
            for (int r : draws(seed, 3, t.size() - 1))
                if (expected < 0 || (c.lowest_wins ? t[r].fitness < t[expected].fitness
                                                   : t[r].fitness > t[expected].fitness))
                    expected = r;
            std::srand(seed);
            EXPECT_EQ(index_of(pick(tournament, t, 3, c.remplace)), expected)
                << "dir " << c.dir << " remplace " << c.remplace << " seed " << seed;
        }
    }
}

TEST_F(SelectionTest, TournamentTieKeepsTheFirstDrawn) {
    Selection_Tournament tournament(maximize);
    // Ten equal values make each comparison a tie, so no later draw can displace the first.
    Rarray<individual> t = table(std::vector<double>(10, 5.0));
    for (unsigned int seed = 1; seed <= 50; seed++) {
        const int first_drawn = draws(seed, 1, t.size() - 1)[0];
        std::srand(seed);
        EXPECT_EQ(index_of(pick(tournament, t, 4)), first_drawn) << "seed " << seed;
    }
}

TEST_F(SelectionTest, TournamentReadsTheCandidateAtThePositionOfTheDrawnIndex) {
    Selection_Tournament tournament(maximize);
    // Entry at position p designates solution 9 - p; the candidate of a draw
    // r is the entry at position t[r].index, designating solution r.
    Rarray<individual> t = table(kSpread);
    t.invert();
    for (unsigned int seed = 1; seed <= 50; seed++) {
        const int r = draws(seed, 1, t.size() - 1)[0];
        std::srand(seed);
        // For a draw of 2, t[2].index is 7 and t[7].index is 2, so solution 2 is expected. The
        // random selection would return solution 7 for the same draw.
        EXPECT_EQ(index_of(pick(tournament, t, 1)), t[t[r].index].index) << "seed " << seed;
    }
}

TEST_F(SelectionTest, RouletteBuildsSliceBounds) {
    struct Case {
        Direction dir;
        bool remplace;
        std::vector<double> fitness;
        std::vector<double> bounds;
    };
    // Fitness 1, 1, 2 has the sum 4, so the running shares are 0.25, 0.5 and 1. Where low values
    // are favoured the bounds match the reciprocals 1, 1, 0.5 with the sum 2.5: 0.4, 0.8 and 1.
    const Case cases[] = {
        {maximize, false, {1, 1, 2}, {0.25, 0.5, 1.0}},
        {minimize, true, {1, 1, 2}, {0.25, 0.5, 1.0}},
        {minimize, false, {1, 1, 2}, {0.4, 0.8, 1.0}},
        {maximize, true, {1, 1, 2}, {0.4, 0.8, 1.0}},
    };
    for (const Case& c : cases) {
        Selection_Roulette_Wheel roulette(c.dir);
        Rarray<individual> t = table(c.fitness);
        // Overwrites the fitness values with the upper bounds of the slices. The table then no
        // longer holds fitness, and only the roulette can read it.
        roulette.prepare(t, c.remplace);
        for (int i = 0; i < t.size(); i++) {
            EXPECT_NEAR(t[i].fitness, c.bounds[i], 1e-12) << "dir " << c.dir << " entry " << i;
            EXPECT_EQ(t[i].index, i);
        }
    }
}

TEST_F(SelectionTest, RouletteZeroFitnessTakesAlmostTheWholeWheelWhenMinimising) {
    Selection_Roulette_Wheel roulette(minimize);
    Rarray<individual> t = table({3, 0, 2, 4});
    roulette.prepare(t, false);
    // The slice of an entry is its bound less the one before. The zero at position 1 leaves the
    // other three less than 1e-12 of the wheel together.
    EXPECT_GT(t[1].fitness - t[0].fitness, 1.0 - 1e-12);
    EXPECT_DOUBLE_EQ(t[3].fitness, 1.0);
}

TEST_F(SelectionTest, RouletteDrawFallsInItsSlice) {
    Selection_Roulette_Wheel roulette(maximize);
    Rarray<individual> prepared = table({1, 1, 2});
    roulette.prepare(prepared, false);
    bool saw_second = false;
    for (long seed = 1; seed <= 200; seed++) {
        // The roulette draws with drand48, so srand48 sets its course and not srand.
        srand48(seed);
        const double v = drand48();
        const int expected = v < 0.25 ? 0 : v < 0.5 ? 1 : 2;
        saw_second = saw_second || expected == 1;
        srand48(seed);
        EXPECT_EQ(index_of(pick(roulette, prepared, 0)), expected) << "draw " << v;
    }
    // The middle slice is the only one bounded on both sides by other slices. If no draw fell into
    // it, the test would have checked just the ends.
    EXPECT_TRUE(saw_second);
}

TEST_F(SelectionTest, RouletteDrawAboveTheLastBoundTakesTheLastEntry) {
    Selection_Roulette_Wheel roulette(maximize);
    // Bounds left short of 1, and bounds that are not numbers (fitness sum 0).
    Rarray<individual> short_wheel = table({0.1, 0.2, 0.3});
    Rarray<individual> nan_wheel = table({0, 0, 0});
    roulette.prepare(nan_wheel, false);
    // A sum of 0 makes the shares 0 divided by 0. Each comparison with such a bound is false, so
    // no slice claims the draw and the last entry has to take it.
    ASSERT_TRUE(std::isnan(nan_wheel[0].fitness));
    for (long seed = 1; seed <= 100; seed++) {
        srand48(seed);
        const double v = drand48();
        srand48(seed);
        const int got = index_of(pick(roulette, short_wheel, 0));
        // Entry 2 is expected for a draw of 0.25, which lies in its slice, and also for 0.7, which
        // lies above the last bound of 0.3.
        EXPECT_EQ(got, v < 0.1 ? 0 : v < 0.2 ? 1 : 2) << "draw " << v;
        srand48(seed);
        EXPECT_EQ(index_of(pick(roulette, nan_wheel, 0)), 2) << "draw " << v;
    }
}

TEST_F(SelectionTest, RankPrepareSortsFavouredFirst) {
    struct Case {
        Direction dir;
        bool remplace;
        bool descending;
    };
    // The table is descending when maximising or replacing holds, but not both.
    const Case cases[] = {
        {maximize, false, true},
        {maximize, true, false},
        {minimize, false, false},
        {minimize, true, true},
    };
    for (const Case& c : cases) {
        Selection_Rank rank(c.dir);
        Rarray<individual> t = table(kSpread);
        rank.prepare(t, c.remplace);
        // The strict comparisons are right because kSpread has no equal values.
        for (int i = 0; i + 1 < t.size(); i++) {
            if (c.descending)
                EXPECT_GT(t[i].fitness, t[i + 1].fitness);
            else
                EXPECT_LT(t[i].fitness, t[i + 1].fitness);
        }
        for (int i = 0; i < t.size(); i++)
            EXPECT_EQ(t[i].fitness, kSpread[t[i].index]) << "index and fitness move together";
    }
}

TEST_F(SelectionTest, RankExchangeSortFixesTheOrderOfEqualValues) {
    // The exchange sort moves the first 5 behind the others: a stable sort
    // would give 1 4 0 2 3.
    Selection_Rank rank(maximize);
    Rarray<individual> t = table({5, 9, 5, 5, 7});
    rank.prepare(t, false);
    // Pass 0 swaps the first 5 with the 9 and gives the order 1 0 2 3 4. Pass 1 swaps that same 5
    // with the 7 at the end, which gives 1 4 2 3 0. The remaining values are equal and stay.
    const int expected[] = {1, 4, 2, 3, 0};
    for (int i = 0; i < t.size(); i++)
        EXPECT_EQ(t[i].index, expected[i]) << "position " << i;
}

// Tables of every size up to past two populations, with many equal values
// (a generation's table is full of copies), infinities, zeros of both signs
// and values that are not numbers, in all four directions.
TEST_F(SelectionTest, RankGivesTheOrderOfThePlainExchangeSort) {
    // Comparisons with a NaN are false both ways, so its place depends on which pairs are compared
    // and when. That is why a sorted order cannot be stated here and the plain sort serves as the
    // reference.
    const double values[] = {1.0, 2.0,      2.0,       3.0, -0.0, 0.0, 9999000.5,
                             NAN, INFINITY, -INFINITY, 2.0, 1.0,  7.0, 9999000.5};
    const int kinds = static_cast<int>(sizeof values / sizeof values[0]);
    std::srand(5);
    for (int n = 0; n <= 130; n++)
        for (const Direction dir : {maximize, minimize})
            for (const bool remplace : {false, true}) {
                // For n = 0 both stay default constructed; a sized table is made only from one
                // entry up.
                Rarray<individual> plain, t;
                if (n > 0) {
                    Rarray<individual> sized(n);
                    plain = sized;
                    t = sized;
                }
                for (int i = 0; i < n; i++) {
                    plain[i] = individual{i, values[std::rand() % kinds]};
                    t[i] = plain[i];
                }
                Selection_Rank rank(dir);
                rank.prepare(t, remplace);
                // True when maximising or replacing holds but not both, which is the direction
                // rule of the rank selection.
                pro_test::plain_exchange_sort(plain, (dir == maximize) != remplace);
                // Compares the indices alone. A NaN differs even from itself, so comparing fitness
                // would fail on correctly placed entries.
                for (int i = 0; i < n; i++)
                    ASSERT_EQ(t[i].index, plain[i].index) << n << " " << dir << " " << remplace;
            }
}

TEST_F(SelectionTest, RankPortionLimitsTheDrawingRange) {
    struct Case {
        unsigned int portion;
        int range; // entries of the sorted table that may be drawn
    };
    // A portion is a percentage of the ten entries: 50 leaves the best five. 5 and 1 come to less
    // than one entry and still leave one, while 0 and 150 mean the whole table.
    const Case cases[] = {{0, 10}, {150, 10}, {100, 10}, {50, 5}, {10, 1}, {5, 1}, {1, 1}};
    Selection_Rank rank(maximize);
    Rarray<individual> t = table(kSpread);
    rank.prepare(t, false);
    for (const Case& c : cases) {
        for (unsigned int seed = 1; seed <= 50; seed++) {
            // The first draw gives the expected position. The second is what the generator must
            // yield after the selection, which proves that it drew exactly once.
            const std::vector<int> d = draws(seed, 2, c.range - 1);
            std::srand(seed);
            EXPECT_EQ(index_of(pick(rank, t, c.portion)), t[d[0]].index)
                << "portion " << c.portion << " seed " << seed;
            // The empty range still consumes its one draw.
            EXPECT_EQ(rand_int(0, c.range - 1), d[1]);
        }
    }
}

TEST_F(SelectionTest, BestAndWorstPickByPosition) {
    Selection_Best best(maximize);
    Selection_Worst worst(maximize);
    Rarray<individual> t = table(kSpread);
    // Sorts the table for both selections: worst reads the same order from its far end and is not
    // prepared itself.
    best.prepare(t, false);
    // kSpread: 10 at index 9, 9 at index 2, 1 at index 3, 2 at index 6.
    EXPECT_EQ(index_of(pick(best, t, 1)), 9);
    EXPECT_EQ(index_of(pick(best, t, 2)), 2);
    EXPECT_EQ(index_of(pick(worst, t, 1)), 3);
    EXPECT_EQ(index_of(pick(worst, t, 2)), 6);
    // With ten entries, position 11 comes round to position 1.
    EXPECT_EQ(index_of(pick(best, t, 11)), 9) << "positions wrap around the table";
}

TEST_F(SelectionTest, BestAndWorstWalkWithPositionZero) {
    Selection_Best best(minimize);
    Selection_Worst worst(minimize);
    Rarray<individual> t = table(kSpread);
    best.prepare(t, false);
    const int n = t.size();
    // The second round shows that each walk starts over after n calls. The two walks alternate on
    // one table, so they must keep separate places.
    for (int round = 0; round < 2; round++) {
        for (int k = 0; k < n; k++) {
            EXPECT_EQ(index_of(pick(best, t, 0)), t[k].index) << "call " << k;
            EXPECT_EQ(index_of(pick(worst, t, 0)), t[n - 1 - k].index) << "call " << k;
        }
    }
    // A new prepare restarts both walks; a fixed position does not move them.
    pick(best, t, 0);
    pick(worst, t, 0);
    // After two full rounds and one more call, each walk stands one step in. Without a restart the
    // next calls would give t[1] and t[n - 2].
    best.prepare(t, false);
    worst.prepare(t, false);
    pick(best, t, 3);
    EXPECT_EQ(index_of(pick(best, t, 0)), t[0].index);
    EXPECT_EQ(index_of(pick(worst, t, 0)), t[n - 1].index);
    // The second walking call after the restart moves on by one, and the pick at position 3 has
    // left no gap.
    EXPECT_EQ(index_of(pick(best, t, 0)), t[1].index);
}

TEST_F(SelectionTest, BestDistinctChoosesDistinctEntriesThenTheBestClones) {
    const double a = 9999000.0; // a fitness level where 1e-6 is a few hundred ulps
    struct Case {
        const char* what;
        Direction dir;
        bool remplace;
        std::vector<double> fitness;
        std::vector<int> order; // the solutions chosen by n walking calls
    };
    // In the first case the sorted table is 0 1 3 4 2 5, with fitness 5 5 5 4 3 3. The first entry
    // of each value is taken, 0 4 2, and then the clones in sorted order, 1 3 5.
    const Case cases[] = {
        {"clones behind", maximize, false, {5, 5, 3, 5, 4, 3}, {0, 4, 2, 1, 3, 5}},
        {"worst first when replacing", maximize, true, {5, 5, 3, 5, 4, 3}, {2, 4, 3, 5, 1, 0}},
        {"minimising", minimize, false, {7, 1, 7, 1, 9}, {1, 2, 4, 3, 0}},
        {"minimising, replacing", minimize, true, {7, 1, 7, 1, 9}, {4, 2, 3, 0, 1}},
        // 0.7e-6 apart is a clone; 1.4e-6 from the chosen entry is not, even
        // though it is within 1e-6 of a clone.
        {"tolerance", maximize, false, {a, a + 7e-7, a + 14e-7, a - 3, a + 14e-7}, {2, 0, 3, 4, 1}},
        {"all clones: the sorted table", maximize, false, {2, 2, 2}, {0, 1, 2}},
        {"no clones: the best walk", maximize, false, {3, 9, 1, 4}, {1, 3, 0, 2}},
        {"one entry", minimize, false, {8}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Selection_Best_Distinct distinct(c.dir);
        Rarray<individual> t = table(c.fitness);
        std::srand(5);
        srand48(5);
        distinct.prepare(t, c.remplace);
        const int n = t.size();
        for (int round = 0; round < 2; round++) // the walk wraps after n calls
            for (int k = 0; k < n; k++)
                EXPECT_EQ(index_of(pick(distinct, t, 0, c.remplace)), c.order[k]) << "call " << k;
        // Fixed positions count from 1 and read the same order that the walk follows, so position
        // k is the walk's call k - 1.
        for (int k = 1; k <= n; k++)
            EXPECT_EQ(index_of(pick(distinct, t, k, c.remplace)), c.order[k - 1])
                << "position " << k;
        EXPECT_EQ(index_of(pick(distinct, t, n + 1, c.remplace)), c.order[0]);
        // A new prepare restarts the walk over the same order.
        pick(distinct, t, 0, c.remplace);
        // The table is already reordered here, so preparing it again must leave the order as it
        // is.
        distinct.prepare(t, c.remplace);
        EXPECT_EQ(index_of(pick(distinct, t, 0, c.remplace)), c.order[0]);
        for (int i = 0; i < n; i++)
            EXPECT_EQ(t[i].fitness, c.fitness[t[i].index]) << "index and fitness move together";
        // Like the best selection, it draws nothing.
        std::srand(5);
        srand48(5);
        // The values an untouched generator gives after this seed. They must come out again after
        // prepare and a pick, and both generators are checked because a draw from either would
        // shift later choices.
        const int next_rand = std::rand();
        const double next_drand = drand48();
        std::srand(5);
        srand48(5);
        distinct.prepare(t, c.remplace);
        pick(distinct, t, 0, c.remplace);
        EXPECT_EQ(std::rand(), next_rand);
        EXPECT_EQ(drand48(), next_drand);
    }
}

TEST(SelectionNames, PrintedNamesByNumber) {
    const char* names[] = {
        "Random Selection",
        "Tournament Selection.",
        "Roulette Wheel Selection.",
        "Rank-Ordered Selection.",
        "Selection of best ordered individuals.",
        "Selection of worst ordered individuals.",
        "Best Distinct Selection.",
        "Biased Fitness Tournament Selection.",
        "Survivors by Biased Fitness.",
    };
    Selection random(maximize);
    Selection_Tournament tournament(maximize);
    Selection_Roulette_Wheel roulette(maximize);
    Selection_Rank rank(maximize);
    Selection_Best best(maximize);
    Selection_Worst worst(maximize);
    Selection_Best_Distinct distinct(maximize);
    Selection_Biased_Tournament biased(maximize);
    Selection_Survivors survivors(maximize);
    const Selection* all[] = {&random, &tournament, &roulette, &rank,     &best,
                              &worst,  &distinct,   &biased,   &survivors};
    for (unsigned int i = 0; i < 9; i++) {
        EXPECT_EQ(all[i]->number_selection(), i);
        // Printed through a base reference, so the text must follow the object's number or type
        // and not the static type.
        std::ostringstream by_base;
        by_base << *all[i];
        EXPECT_EQ(by_base.str(), names[i]);
    }
    std::ostringstream own;
    // Here the operands have their concrete types, and the same names must come out without a
    // conversion in the test.
    own << tournament << "|" << roulette << "|" << rank << "|" << best << "|" << worst << "|"
        << distinct;
    EXPECT_EQ(own.str(), std::string(names[1]) + "|" + names[2] + "|" + names[3] + "|" + names[4] +
                             "|" + names[5] + "|" + names[6]);

    std::ostringstream unknown;
    // No name belongs to number 9, and printing it gives empty text instead of failing.
    unknown << Selection(9, maximize);
    EXPECT_EQ(unknown.str(), "");
}

namespace {

// Random tours of the six-customer instance, some over the capacity, some
// drawn twice (clones), split over the two arrays a table designates.
class BiasedSelectionTest : public ::testing::Test {
protected:
    static constexpr int kPlans = 24;
    std::vector<Solution*> owned;
    Rarray<Solution*> first{kPlans / 2};
    Rarray<Solution*> second{kPlans / 2};

    void SetUp() override {
        // Fixes the plans for each test, so the mix of feasible and infeasible ones that
        // PlansOfBothKinds checks is also the mix the other tests get.
        random_seed(29);
        for (int i = 0; i < kPlans; i++) {
            owned.push_back(new Solution(pro_test::tiny_problem()));
            owned.back()->randomize();
            (i < kPlans / 2 ? first[i] : second[i - kPlans / 2]) = owned.back();
        }
    }
    void TearDown() override {
        for (Solution* s : owned)
            delete s;
    }

    // n entries designating random plans (with repeats), and the same as the
    // reference sees them.
    Rarray<individual> table(std::mt19937& gen, int n, pro_test::Biased_Table& ref) const {
        Rarray<individual> t(n);
        // The vectors below are appended to, so a table left from an earlier trial must be cleared
        // first.
        ref = pro_test::Biased_Table();
        ref.direction = maximize;
        for (int i = 0; i < n; i++) {
            // Plans are drawn with replacement, so one plan may fill several entries. Such entries
            // share their index and lie at distance 0 from each other.
            const int k = static_cast<int>(gen() % kPlans);
            t[i] = individual{k, owned[k]->fitness()};
            ref.fitness.push_back(t[i].fitness);
            ref.feasible.push_back(owned[k]->feasible());
        }
        // Rows and columns are table positions, not plan numbers. Each pair is measured once and
        // stored both ways, and the diagonal stays 0.
        ref.distance.assign(n, std::vector<double>(n, 0.0));
        for (int i = 0; i < n; i++)
            for (int j = 0; j < i; j++)
                ref.distance[i][j] = ref.distance[j][i] =
                    owned[t[i].index]->distance(*owned[t[j].index]);
        return t;
    }
};

} // namespace

TEST_F(BiasedSelectionTest, PlansOfBothKinds) {
    int feasible = 0;
    for (const Solution* s : owned)
        feasible += s->feasible() ? 1 : 0;
    // Guards the tests below: TiedTournamentKeepsTheFirstDrawn searches for one plan of each kind
    // and would index past the end if there were none.
    ASSERT_GT(feasible, 2);
    ASSERT_LT(feasible, kPlans - 2);
}

// Each round draws a position; the first drawn of the lowest biased fitness
// wins (of the highest where the worst is asked for), ties to the earlier
// draw. Tables of two plans of different kinds tie at 0 every time.
TEST_F(BiasedSelectionTest, TournamentKeepsTheFirstDrawnOfTheBestBiasedFitness) {
    // The tables come from a generator of their own, so building them leaves the rand stream to
    // the tournament's draws.
    std::mt19937 gen(7);
    Selection_Biased_Tournament sel(maximize);
    for (int trial = 0; trial < 300; trial++) {
        const int n = 2 + static_cast<int>(gen() % 11);
        pro_test::Biased_Table ref;
        Rarray<individual> t = table(gen, n, ref);
        // Unlike the selections above, prepare is also given the solution arrays, as feasibility
        // and distances cannot be read from the table. One call serves all eight tournaments on
        // this table.
        sel.prepare(t, first, second, false);
        // The mask marks every entry as present, since a tournament ranks the whole table and
        // removes nothing.
        const std::vector<double> value = ref.biased(
            std::vector<bool>(n, true), Diversity_Tuning().closest, Diversity_Tuning().elite);
        for (const bool worst : {false, true})
            for (unsigned int size = 1; size <= 4; size++) {
                // The size is at most 4, so no two table and size pairs share a seed; the best and
                // the worst case of one pair do, and see the same draws.
                const unsigned int seed = 100 * trial + size;
                int chosen = -1;
                for (int r : draws(seed, static_cast<int>(size), n - 1))
                    if (chosen < 0 || (worst ? value[r] > value[chosen] : value[r] < value[chosen]))
                        chosen = r;
                std::srand(seed);
                const Solution& got = sel.select_one(first, second, t, size, worst);
                ASSERT_EQ(&got, owned[t[chosen].index])
                    << "trial " << trial << ", size " << size << (worst ? ", worst" : ", best");
            }
    }
}

TEST_F(BiasedSelectionTest, TiedTournamentKeepsTheFirstDrawn) {
    // Positions in owned, which are also the indices a table uses.
    const int feasible = static_cast<int>(
        std::find_if(owned.begin(), owned.end(), [](Solution* s) { return s->feasible(); }) -
        owned.begin());
    const int infeasible = static_cast<int>(
        std::find_if(owned.begin(), owned.end(), [](Solution* s) { return !s->feasible(); }) -
        owned.begin());
    Rarray<individual> t(2);
    t[0] = individual{feasible, owned[feasible]->fitness()};
    t[1] = individual{infeasible, owned[infeasible]->fitness()};
    Selection_Biased_Tournament sel(maximize);
    sel.prepare(t, first, second, false);
    for (unsigned int seed = 1; seed <= 20; seed++)
        for (const bool worst : {false, true}) {
            // Two draws are replayed and only the first matters: the second entry ties with it or
            // is the same one, so it cannot win.
            const int drawn = draws(seed, 2, 1)[0];
            std::srand(seed);
            EXPECT_EQ(&sel.select_one(first, second, t, 2, worst), owned[t[drawn].index])
                << "seed " << seed;
        }
}

// The table comes back with the survivors of both kinds first, best fitness
// first, then the others in the order they left.
TEST_F(BiasedSelectionTest, SurvivorsOrderTheTableAsThePlainReferenceKeepsThem) {
    std::mt19937 gen(8);
    Selection_Survivors sel(maximize);
    for (int trial = 0; trial < 300; trial++) {
        const int n = 1 + static_cast<int>(gen() % 16);
        pro_test::Biased_Table ref;
        Rarray<individual> t = table(gen, n, ref);
        // Kept because prepare reorders the table in place, while the reference answers in
        // positions of the old order. If order[0] is 3, the entry that stood at position 3 must
        // now come first.
        const std::vector<individual> before(t.get_first(), t.get_first() + n);
        const int keep = 1 + static_cast<int>(gen() % n);
        // Must be set before prepare, which uses it to divide survivors from the rest. It ranges
        // from 1 to n, so tables in which nothing leaves are covered too.
        sel.keep(static_cast<unsigned int>(keep));
        sel.prepare(t, first, second, false);
        const std::vector<int> order =
            ref.survivors(keep, Diversity_Tuning().closest, Diversity_Tuning().elite);
        std::string got, wanted; // plan numbers, for the message
        for (int i = 0; i < n; i++) {
            got += std::to_string(t[i].index) + " ";
            wanted += std::to_string(before[order[i]].index) + " ";
        }
        // Compares plan numbers, so two entries for the same plan may stand in either order.
        for (int i = 0; i < n; i++)
            ASSERT_EQ(t[i].index, before[order[i]].index) << got << "/ " << wanted << "\n"
                << "trial " << trial << ", " << n << " entries, keep " << keep << ", place " << i;
    }
}
