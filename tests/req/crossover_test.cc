/*
 * Checks five crossover operators that turn two parent tours into two children in place. The first
 * tests compare children of small 16-entry parents with written-out tours. Further tests call two
 * inner steps of PMX directly, through an access struct. The parameterised suites then run over
 * the two operator lists, one whose calls take only the parents and one whose calls also take
 * segment limits, and check permutations, unchanged twins and the use of random numbers. Since a
 * crossover overwrites its arguments, the tests copy or reset the parents whenever they need them
 * again, and they reseed the generator to replay the same draws.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorra/random.hh"
#include "pmx_reference.hh"
#include "req/Crossover_CX.hh"
#include "req/Crossover_ER.hh"
#include "req/Crossover_OX.hh"
#include "req/Crossover_PMX.hh"
#include "req_support.hh"

using Varlo::Solution;
using namespace req_test;

namespace Varlo {
// Reaches the private resolution steps of the two PMX versions.
struct PmxTestAccess {
    static int newValue1(const Crossover_PMX1& op, int v, int l1, int l2, Rarray<int>& s1,
                         Rarray<int>& s2) {
        return op.newValue(v, l1, l2, s1, s2);
    }
    // Version 2 follows a table instead of searching the parents: n[v-1] holds the next value
    // minus one, or -1 where the chain ends. Version 1 gets the same mapping from the two parents
    // and the segment limits.
    static int newValue2(const Crossover_PMX2& op, int v, const Rarray<int>& n) {
        return op.newValue(v, n);
    }
    static void complete(const Crossover_PMX1& op, Solution& s) { op.complete(s); }
    static void complete(const Crossover_PMX2& op, Solution& s) { op.complete(s); }
};
} // namespace Varlo

namespace {

using Cross = std::function<void(Solution&, Solution&)>;
using CrossAt = std::function<void(Solution&, Solution&, int, int)>;

// At namespace scope, so that the lambdas in the lists below can use the operators without
// capturing anything. Being const, they can only be called through const members.
const Varlo::Crossover_PMX1 pmx1;
const Varlo::Crossover_PMX2 pmx2;
const Varlo::Crossover_OX ox;
const Varlo::Crossover_CX cx;
const Varlo::Crossover_ER er;

// The name does three jobs: it becomes the suffix of the test's name, so it must be unique and
// hold only letters, digits or underscores; it singles out ER in the permutation test; and it
// pairs an entry with its counterpart in the segment list.
struct Named {
    const char* name;
    Cross cross;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Named.
// Without it a failing parameter would be printed as raw bytes.
void PrintTo(const Named& n, std::ostream* os) { *os << n.name; }

// The list is built once, at the first call, and returned by reference, so a pointer to one of its
// entries stays valid for the rest of the run.
const std::vector<Named>& all_crossovers() {
    static const std::vector<Named> list = {
        {"PMX1", [](Solution& a, Solution& b) { pmx1.cross(a, b); }},
        {"PMX2", [](Solution& a, Solution& b) { pmx2.cross(a, b); }},
        {"OX", [](Solution& a, Solution& b) { ox.cross(a, b); }},
        {"CX", [](Solution& a, Solution& b) { cx.cross(a, b); }},
        {"ER", [](Solution& a, Solution& b) { er.cross(a, b); }},
    };
    return list;
}

struct NamedAt {
    const char* name;
    CrossAt cross;
};
void PrintTo(const NamedAt& n, std::ostream* os) { *os << n.name; }

// Only the operators called with explicit limits are here. Each name must be spelled as in
// all_crossovers(), because DrawsLimit2ThenLimit1AndNothingElse looks up the drawing form by it.
const std::vector<NamedAt>& segment_crossovers() {
    static const std::vector<NamedAt> list = {
        {"PMX1", [](Solution& a, Solution& b, int l1, int l2) { pmx1.cross(a, b, l1, l2); }},
        {"PMX2", [](Solution& a, Solution& b, int l1, int l2) { pmx2.cross(a, b, l1, l2); }},
        {"OX", [](Solution& a, Solution& b, int l1, int l2) { ox.cross(a, b, l1, l2); }},
    };
    return list;
}

// Tours of 16 entries: one customer and fifteen separators.
struct CrossoverExample : testing::Test {
    // Must be declared before a and b: members are initialised in order of declaration, and both
    // solutions are built from *pbm.
    std::unique_ptr<Varlo::Problem> pbm = problem_from(one_customer());
    Solution a{*pbm}, b{*pbm};
    void parents(const std::vector<int>& first, const std::vector<int>& second) {
        set_tour(a, first);
        set_tour(b, second);
    }
};

} // namespace

// ---- the listed children ----

TEST_F(CrossoverExample, PmxChildrenOfReversedParents) {
    // The segment is positions 3 to 5; limit2 = 6 is already outside. The first child takes 13,
    // 12, 11 there from the second parent. Its own 11, 12, 13 at positions 10 to 12 now clash and
    // are replaced through the pairs 11-6, 12-5 and 13-4, which gives 6, 5, 4.
    const std::vector<int> child1 = {1, 2, 3, 13, 12, 11, 7, 8, 9, 10, 6, 5, 4, 14, 15, 16};
    const std::vector<int> child2 = {16, 15, 14, 4, 5, 6, 10, 9, 8, 7, 11, 12, 13, 3, 2, 1};
    parents(range(1, 16), reversed(range(1, 16)));
    pmx1.cross(a, b, 3, 6);
    EXPECT_EQ(tour_of(a), child1);
    EXPECT_EQ(tour_of(b), child2);
    // The first crossover left its children in a and b, so the parents are set again before
    // version 2 runs.
    parents(range(1, 16), reversed(range(1, 16)));
    pmx2.cross(a, b, 3, 6);
    EXPECT_EQ(tour_of(a), child1);
    EXPECT_EQ(tour_of(b), child2);
}

TEST_F(CrossoverExample, OxChildrenOfReversedParents) {
    parents(range(1, 16), reversed(range(1, 16)));
    // Here each child keeps its own segment. The first holds 4, 5, 6 at positions 3 to 5, then
    // reads the second parent from position 6 on, round the end, skipping those three: 10, 9, 8,
    // 7, 3, 2, 1, 16, 15, 14 fill positions 6 to 15, and 13, 12, 11 wrap to the front.
    ox.cross(a, b, 3, 6);
    EXPECT_EQ(tour_of(a),
              (std::vector<int>{13, 12, 11, 4, 5, 6, 10, 9, 8, 7, 3, 2, 1, 16, 15, 14}));
    EXPECT_EQ(tour_of(b),
              (std::vector<int>{4, 5, 6, 13, 12, 11, 7, 8, 9, 10, 14, 15, 16, 1, 2, 3}));
}

TEST_F(CrossoverExample, CxChildrenOfReversedParents) {
    parents(range(1, 16), reversed(range(1, 16)));
    // Reversed parents split into eight cycles of two positions, i and 15 - i. The children keep
    // their own values in the first cycle, exchange them in the second, and so on in turn:
    // positions 0 and 15 keep 1 and 16, positions 1 and 14 receive 15 and 2.
    cx.cross(a, b);
    EXPECT_EQ(tour_of(a),
              (std::vector<int>{1, 15, 3, 13, 5, 11, 7, 9, 8, 10, 6, 12, 4, 14, 2, 16}));
    EXPECT_EQ(tour_of(b),
              (std::vector<int>{16, 2, 14, 4, 12, 6, 10, 8, 9, 7, 11, 5, 13, 3, 15, 1}));
}

TEST_F(CrossoverExample, CxKeepsParentsThatDifferBySwappingTheFirstTwo) {
    std::vector<int> second = range(1, 16);
    // The swapped pair forms the first cycle, which each child keeps from its own parent. In all
    // later positions the parents agree, so exchanging those cycles changes nothing.
    std::swap(second[0], second[1]);
    parents(range(1, 16), second);
    cx.cross(a, b);
    EXPECT_EQ(tour_of(a), range(1, 16));
    EXPECT_EQ(tour_of(b), second);
}

TEST_F(CrossoverExample, ErChildrenOfInterleavedParents) {
    const std::vector<int> odd_even = {1, 3, 5, 7, 9, 11, 13, 15, 2, 4, 6, 8, 10, 12, 14, 16};
    parents(range(1, 16), odd_even);
    random_seed(13);
    rand();
    rand();
    // The third draw after seeding. If the crossover below uses exactly two, one for each child,
    // the next rand() returns this value.
    const int after = rand();
    random_seed(13);
    er.cross(a, b);
    // Neighbours are counted round the end of the tour, in both parents. After 1 the candidates
    // are 2, 3 and 16; without the used 1, 2 still has neighbours 3, 4, 15 and 3 has 2, 4, 5, but
    // 16 has only 14 and 15, so the shortest list puts 16 next.
    EXPECT_EQ(tour_of(a),
              (std::vector<int>{1, 16, 14, 15, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 11}));
    EXPECT_EQ(tour_of(b),
              (std::vector<int>{1, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2}));
    EXPECT_EQ(rand(), after); // no dead end: one draw per child, at its end
}

// A reversed tour has the same neighbours, so only the starting entry and the choice between equal
// candidates set the direction. No seed is set, so the result must not depend on the generator's
// state.
TEST_F(CrossoverExample, ErKeepsReversedParents) {
    parents(range(1, 16), reversed(range(1, 16)));
    er.cross(a, b);
    EXPECT_EQ(tour_of(a), range(1, 16));
    EXPECT_EQ(tour_of(b), reversed(range(1, 16)));
}

TEST_F(CrossoverExample, PmxSegmentAtTheStart) {
    // limit1 = 0: nothing before the segment; the last entry keeps its value
    // unless it clashes with the segment.
    parents(range(1, 16), reversed(range(1, 16)));
    // Positions 0 and 1 of the first child become 16 and 15. Its own 15 and 16 at the end clash
    // and turn into 2 and 1, while 3 to 14 stay.
    pmx1.cross(a, b, 0, 2);
    EXPECT_EQ(tour_of(a),
              (std::vector<int>{16, 15, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 2, 1}));
    EXPECT_EQ(tour_of(b),
              (std::vector<int>{1, 2, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 15, 16}));
}

// ---- private steps of PMX ----

TEST(CrossoverPmx, CompleteFillsGapsWithTheSmallestMissingValues) {
    auto pbm = problem_from(one_customer());
    Solution s(*pbm);
    std::vector<int> tour = range(1, 16);
    tour[1] = -1; // value 2 missing
    tour[9] = -1; // value 10 missing ...
    // The tour now lacks 2 and 5, and the gaps are at positions 1 and 9. Filling from the left
    // with the smallest value first puts 2 at position 1 and 5 at position 9.
    tour[4] = 10; // ... and 5 missing instead
    set_tour(s, tour);
    Varlo::PmxTestAccess::complete(pmx1, s);
    EXPECT_EQ(s.pos(1), 2);
    EXPECT_EQ(s.pos(9), 5);
    // The first call filled the gaps in s, so they are put back for version 2.
    set_tour(s, tour);
    Varlo::PmxTestAccess::complete(pmx2, s);
    EXPECT_EQ(s.pos(1), 2);
    EXPECT_EQ(s.pos(9), 5);
}

TEST(CrossoverPmx, MappingCycle) {
    // A value from inside the first parent's segment maps 1 -> 2 -> 1.
    Rarray<int> s1(4), s2(4);
    const int first[] = {1, 2, 3, 4}, second[] = {2, 1, 3, 4};
    for (int i = 0; i < 4; i++) {
        s1[i] = first[i];
        s2[i] = second[i];
    }
    // The versions report a cycle differently: version 1 returns -1, the mark used for a gap in
    // the test above, and version 2 returns the value it met again. A value outside the segment's
    // mapping, such as 3, comes back unchanged from both.
    EXPECT_EQ(Varlo::PmxTestAccess::newValue1(pmx1, 1, 0, 2, s1, s2), -1);
    EXPECT_EQ(Varlo::PmxTestAccess::newValue1(pmx1, 3, 0, 2, s1, s2), 3);
    Rarray<int> n(4);
    const int table[] = {1, 0, -1, -1}; // new1[s2[i]-1] = s1[i]-1 over the segment
    for (int i = 0; i < 4; i++)
        n[i] = table[i];
    EXPECT_EQ(Varlo::PmxTestAccess::newValue2(pmx2, 1, n), 1); // the value met twice
    EXPECT_EQ(Varlo::PmxTestAccess::newValue2(pmx2, 2, n), 2);
    EXPECT_EQ(Varlo::PmxTestAccess::newValue2(pmx2, 4, n), 4);
}

// ---- properties over many random parents ----

class CrossoverProperty : public testing::TestWithParam<Named> {};

TEST_P(CrossoverProperty, ChildrenArePermutations) {
    for (const char* file : {"tiny.txt", "CMT01.txt"}) {
        auto pbm = problem_from_file(file);
        Solution a(*pbm), b(*pbm);
        for (long seed = 1; seed <= 200; seed++) {
            random_seed(seed);
            shuffle(a);
            shuffle(b);
            // Read before the crossover, which overwrites both parents: each ER child must start
            // with the first entry of its own parent.
            const int first_a = a.pos(0), first_b = b.pos(0);
            GetParam().cross(a, b);
            ASSERT_TRUE(a.is_permutation()) << file << " seed " << seed;
            ASSERT_TRUE(b.is_permutation()) << file << " seed " << seed;
            if (std::string(GetParam().name) == "ER") {
                EXPECT_EQ(a.pos(0), first_a);
                EXPECT_EQ(b.pos(0), first_b);
            }
        }
    }
}

TEST_P(CrossoverProperty, IdenticalParentsStayUnchanged) {
    auto pbm = problem_from_file("tiny.txt");
    Solution a(*pbm), b(*pbm);
    for (long seed = 1; seed <= 50; seed++) {
        random_seed(seed);
        shuffle(a);
        b = a;
        const std::vector<int> tour = tour_of(a);
        GetParam().cross(a, b);
        ASSERT_EQ(tour_of(a), tour) << seed;
        ASSERT_EQ(tour_of(b), tour) << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(All, CrossoverProperty, testing::ValuesIn(all_crossovers()),
                         [](const testing::TestParamInfo<Named>& info) {
                             return std::string(info.param.name);
                         });

class SegmentCrossover : public testing::TestWithParam<NamedAt> {};

TEST_P(SegmentCrossover, EverySegmentGivesPermutations) {
    auto pbm = problem_from_file("tiny.txt");
    Solution a(*pbm), b(*pbm);
    const int D = static_cast<int>(a.dimension());
    // Covers each pair 0 <= l1 < l2 <= D - 1, that is D(D-1)/2 segments for a seed. As limit2 is
    // exclusive, the last position is never in a segment.
    for (long seed = 1; seed <= 5; seed++)
        for (int l2 = 1; l2 <= D - 1; l2++)
            for (int l1 = 0; l1 < l2; l1++) {
                random_seed(seed);
                shuffle(a);
                shuffle(b);
                GetParam().cross(a, b, l1, l2);
                ASSERT_TRUE(a.is_permutation()) << seed << " " << l1 << " " << l2;
                ASSERT_TRUE(b.is_permutation()) << seed << " " << l1 << " " << l2;
            }
}

TEST_P(SegmentCrossover, DrawsLimit2ThenLimit1AndNothingElse) {
    auto pbm = problem_from_file("tiny.txt");
    Solution a(*pbm), b(*pbm), c(*pbm), d(*pbm);
    const int D = static_cast<int>(a.dimension());
    for (long seed = 1; seed <= 30; seed++) {
        random_seed(seed + 100);
        shuffle(a);
        shuffle(b);
        c = a;
        d = b;
        random_seed(seed);
        // limit2 has to be drawn first, since it bounds limit1; with limit2 at least 1, the range
        // for limit1 is never empty. Swapping the two draws would give other segments for the same
        // seed.
        const int limit2 = rand_int(1, D - 1);
        const int limit1 = rand_int(0, limit2 - 1);
        const int next = rand();
        const double next_real = rand01();
        GetParam().cross(c, d, limit1, limit2);
        // Back to the same seed, so that the form without limits draws the same two limits itself.
        // The rand() and rand01() values that follow then match only if it drew nothing more.
        random_seed(seed);
        const Named* named = nullptr;
        for (const Named& n : all_crossovers())
            if (std::string(n.name) == GetParam().name)
                named = &n;
        ASSERT_NE(named, nullptr);
        named->cross(a, b);
        EXPECT_EQ(rand(), next) << seed;
        EXPECT_EQ(rand01(), next_real) << seed;
        ASSERT_EQ(tour_of(a), tour_of(c)) << seed;
        ASSERT_EQ(tour_of(b), tour_of(d)) << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Segment, SegmentCrossover, testing::ValuesIn(segment_crossovers()),
                         [](const testing::TestParamInfo<NamedAt>& info) {
                             return std::string(info.param.name);
                         });

TEST(CrossoverPmx, BothVersionsAgreeForTheSameRandomState) {
    auto pbm = problem_from_file("CMT01.txt");
    Solution a(*pbm), b(*pbm), c(*pbm), d(*pbm);
    for (long seed = 1; seed <= 300; seed++) {
        random_seed(seed);
        shuffle(a);
        shuffle(b);
        c = a;
        d = b;
        random_seed(seed * 7);
        pmx1.cross(a, b);
        // Seeding again with the same number makes version 2 draw the same segment as version 1.
        random_seed(seed * 7);
        pmx2.cross(c, d);
        ASSERT_EQ(tour_of(a), tour_of(c)) << seed;
        ASSERT_EQ(tour_of(b), tour_of(d)) << seed;
    }
}

// Version 1 resolves clashes through an index of the segment; the children
// must be those of the plain search, also for parents that repeat values or
// hold values outside 1..D, where chains can cycle and the index cannot hold
// every value.
TEST(CrossoverPmx, Version1MatchesThePlainSearch) {
    struct Case {
        const char* name;
        const char* file;
        int every_segment; // 1: all limits; 0: 40 drawn segments per pair
        void (*spoil)(Solution&);
    };
    const Case cases[] = {
        {"valid tiny", "tiny.txt", 1, [](Solution&) {}},
        {"valid CMT05", "CMT05.txt", 0, [](Solution&) {}},
        {"repeated values", "tiny.txt", 1,
         [](Solution& s) {
             // Each step copies a right-hand neighbour, and the copies can chain, so a value may
             // appear more than twice while others vanish.
             for (int k = 0; k < 4; k++) {
                 const int at = rand_int(0, static_cast<float>(s.dimension()) - 2);
                 s.pos(at) = s.pos(at + 1);
             }
         }},
        {"values out of range", "tiny.txt", 1,
         [](Solution& s) {
             const int D = static_cast<int>(s.dimension());
             // The three positions are drawn independently and may coincide, so a tour gets
             // between one and three bad values.
             s.pos(rand_int(0, D - 1)) = 0;
             s.pos(rand_int(0, D - 1)) = -1;
             s.pos(rand_int(0, D - 1)) = D + 5;
         }},
    };
    for (const Case& c : cases) {
        auto pbm = problem_from_file(c.file);
        Solution a(*pbm), b(*pbm), x(*pbm), y(*pbm), p(*pbm), q(*pbm);
        const int D = static_cast<int>(a.dimension());
        // Declared outside the loop because compare captures it by reference and prints it in its
        // failure messages.
        long seed = 0;
        auto compare = [&](int limit1, int limit2) {
            // Both implementations work on fresh copies, so a and b stay as they are for the next
            // segment.
            x = p = a;
            y = q = b;
            pmx1.cross(x, y, limit1, limit2);
            reference_pmx_cross(p, q, limit1, limit2);
            EXPECT_EQ(tour_of(x), tour_of(p))
                << c.name << " " << seed << " " << limit1 << " " << limit2;
            EXPECT_EQ(tour_of(y), tour_of(q))
                << c.name << " " << seed << " " << limit1 << " " << limit2;
        };
        // HasFailure() looks at the whole test, so after a mismatch the current seed finishes its
        // segments, and no further seed or case is run.
        for (seed = 1; seed <= 40 && !HasFailure(); seed++) {
            random_seed(seed);
            shuffle(a);
            shuffle(b);
            c.spoil(a);
            c.spoil(b);
            if (c.every_segment) {
                for (int l2 = 1; l2 <= D - 1; l2++)
                    for (int l1 = 0; l1 < l2; l1++)
                        compare(l1, l2);
            } else {
                for (int k = 0; k < 40; k++) {
                    const int limit2 = rand_int(1, D - 1);
                    compare(rand_int(0, limit2 - 1), limit2);
                }
            }
        }
    }
}

TEST(CrossoverCx, DrawsNoRandomNumber) {
    auto pbm = problem_from_file("tiny.txt");
    Solution a(*pbm), b(*pbm);
    random_seed(8);
    shuffle(a);
    shuffle(b);
    random_seed(1);
    const int next = rand();
    const double next_real = rand01();
    // Replays the seed from which next and next_real were read; a single draw inside the crossover
    // would shift the sequence.
    random_seed(1);
    cx.cross(a, b);
    EXPECT_EQ(rand(), next);
    EXPECT_EQ(rand01(), next_real);
}
