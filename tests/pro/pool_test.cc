/*
 * Builds a pool on the tiny instance and checks what it holds from the start, how it gives access,
 * what it destroys and how it refuses a bad index. A new pool already has nine selectors and two
 * inter operators, while intra operators are appended later through its array. The selectors'
 * positions match their numbers, which is why other tests can name a selection by number alone.
 * The index checks end the process, so they run as death tests.
 */
#include <gtest/gtest.h>

#include "pro/Operator_Pool.hh"
#include "pro/Selection_Biased.hh"
#include "pro_fixtures.hh"

using namespace Varlo;

namespace {

// Shared by every Counting_Intra and never reset by the class, so a test that reads it must set it
// to 0 first.
int destroyed = 0;

// An intra operator that counts its destructions.
class Counting_Intra : public Intra_Operator {
public:
    Counting_Intra() : Intra_Operator(1) {}
    ~Counting_Intra() override { destroyed++; }
    void execute(Rarray<Solution*>&) const override {}
    void setup(char*) override {}
    void RefreshState(const StateCenter&) const override {}
    void UpdateFromState(const StateCenter&) override {}
};

} // namespace

TEST(OperatorPool, NewPoolHoldsSelectorsMigrationAndPlanSharing) {
    Operator_Pool pool(pro_test::tiny_problem());
    EXPECT_EQ(pool.selectors().size(), 9);
    EXPECT_EQ(pool.inter_operators().size(), 2);
    EXPECT_EQ(pool.intra_operators().size(), 0);
    for (unsigned int i = 0; i < 9; i++)
        EXPECT_EQ(pool.selector(i).number_selection(), i);
    // A pointer cast gives null for a wrong type instead of throwing, so a misplaced operator
    // fails its own line and the rest are still checked.
    EXPECT_NE(dynamic_cast<Selection_Tournament*>(&pool.selector(1)), nullptr);
    EXPECT_NE(dynamic_cast<Selection_Roulette_Wheel*>(&pool.selector(2)), nullptr);
    EXPECT_NE(dynamic_cast<Selection_Best*>(&pool.selector(4)), nullptr);
    EXPECT_NE(dynamic_cast<Selection_Worst*>(&pool.selector(5)), nullptr);
    EXPECT_NE(dynamic_cast<Selection_Best_Distinct*>(&pool.selector(6)), nullptr);
    EXPECT_NE(dynamic_cast<Migration*>(&pool.inter_operator(0)), nullptr);
    EXPECT_EQ(pool.inter_operator(0).number_operator(), 0u);
    EXPECT_NE(dynamic_cast<Plan_Sharing*>(&pool.inter_operator(1)), nullptr);
    EXPECT_EQ(pool.inter_operator(1).number_operator(), 1u);
}

TEST(OperatorPool, ConstPoolReachesModifiableOperators) {
    Operator_Pool pool(pro_test::tiny_problem());
    const Operator_Pool& view = pool;
    // An array and not a literal, because setup takes a char* it may write to. Of the three
    // numbers, the 4 is what rate() returns afterwards.
    char line[] = "0 4 2";
    view.inter_operator(0).setup(line);
    EXPECT_EQ(pool.inter_operator(0).rate(), 4u);
    view.intra_operators().append(Intra_Operator::create(1));
    EXPECT_EQ(&view.intra_operator(0), &pool.intra_operators()[0]);
}

TEST(OperatorPool, DestroysEveryIntraOperatorOnce) {
    destroyed = 0;
    {
        // The inner block ends the pool's life before the count is read. The appended operators
        // are never deleted here, because the pool owns them.
        Operator_Pool pool(pro_test::tiny_problem());
        pool.intra_operators().append(new Counting_Intra());
        pool.intra_operators().append(new Counting_Intra());
    }
    EXPECT_EQ(destroyed, 2);
}

TEST(OperatorPoolDeathTest, IndexOutOfRangeIsFatal) {
    Operator_Pool pool(pro_test::tiny_problem());
    // With nine selectors, 9 is the first index out of range. This expectation spells out the
    // whole diagnostic, and the next two match by condition.
    EXPECT_EXIT(pool.selector(9), ::testing::ExitedWithCode(1),
                pro_test::literal("vrp: Varlo.pro: Varlo::Selection& "
                                  "Varlo::Operator_Pool::selector(unsigned int) const: "
                                  "check \"index < _selectors.size()\" failed"));
    EXPECT_EXIT(pool.inter_operator(2), ::testing::ExitedWithCode(1),
                pro_test::fatal_check("index < _inter_operators.size()"));
    EXPECT_EXIT(pool.intra_operator(0), ::testing::ExitedWithCode(1),
                pro_test::fatal_check("index < _intra_operators.size()"));
}
