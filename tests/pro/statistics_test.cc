/*
 * Checks the text a Statistics log prints and the number of rows it holds, comparing whole strings
 * where it can. The fixture builds a solver that is never run; readings() writes numbers into it,
 * and each update() turns the values held at that moment into one row. Readings must therefore be
 * set before the update that is to log them. Printing gives the header, the rows in update order
 * and the footer.
 */
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver_Seq.hh"
#include "pro/Statistics.hh"
#include "pro_fixtures.hh"

using namespace Varlo;

namespace {

// The opening rule has 63 dashes and the closing one 66; the comparisons are exact, so the two
// widths must not be evened out.
const std::string kHeader = "\n" + std::string(63, '-') + "\n" +
                            "                   STATISTICS OF CURRENT TRIAL                   \n" +
                            std::string(66, '-') + "\n";
const std::string kFooter = "\n" + std::string(66, '-') + "\n";

std::string printed(const Statistics& s) {
    std::ostringstream out;
    out << s;
    return out.str();
}

// A solver whose readings the test sets; it never runs.
class StatisticsTest : public ::testing::Test {
protected:
    // Declared before setup, which is constructed from it: members are initialised in declaration
    // order.
    Operator_Pool pool{pro_test::tiny_problem()};
    SetUpParams setup{pool};
    Solver_Seq* solver = nullptr;

    void SetUp() override {
        setup.population_size(2);
        setup.population_additional_size(2);
        solver = new Solver_Seq(pro_test::tiny_problem(), setup);
    }
    void TearDown() override { delete solver; }

    void readings(unsigned int trial, uint32 generation, double best, double global_best,
                  double average, double deviation) {
        solver->current_trial(trial);
        solver->current_iteration(generation);
        solver->current_best_cost(best);
        solver->global_best_cost(global_best);
        solver->current_average_cost(average);
        solver->current_standard_deviation(deviation);
    }
};

} // namespace

TEST_F(StatisticsTest, EmptyLogPrintsHeaderAndFooterOnly) {
    Statistics s;
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(printed(s), kHeader + kFooter);
}

TEST_F(StatisticsTest, RowsInUpdateOrder) {
    Statistics s;
    // The stream's default is six significant digits, so 1234.5678 is printed as 1234.57 while
    // 900.25 stays whole.
    readings(1, 10, 1234.5678, 2000, 900.25, 12.5);
    s.update(*solver);
    readings(2, 3, 5, 6, 7, 8);
    s.update(*solver);
    EXPECT_EQ(s.size(), 2);
    EXPECT_EQ(printed(s), kHeader +
                              "\n Trial:\t1 Generation: 10 Current best cost: 1234.57"
                              " Global best cost: 2000 Avg: 900.25 Std. Dev.: 12.5"
                              "\n Trial:\t2 Generation: 3 Current best cost: 5"
                              " Global best cost: 6 Avg: 7 Std. Dev.: 8" +
                              kFooter);
}

TEST_F(StatisticsTest, ClearStartsANewLog) {
    Statistics s;
    readings(1, 1, 1, 1, 1, 1);
    s.update(*solver);
    s.update(*solver);
    s.clear();
    EXPECT_EQ(s.size(), 0);
    EXPECT_EQ(printed(s), kHeader + kFooter);
    readings(4, 2, 1, 1, 1, 1);
    s.update(*solver);
    EXPECT_EQ(s.size(), 1);
    EXPECT_NE(printed(s).find(" Trial:\t4 Generation: 2 "), std::string::npos);
}

TEST_F(StatisticsTest, AssignedLogSharesNothing) {
    Statistics a, b;
    readings(1, 1, 1, 1, 1, 1);
    a.update(*solver);
    b.update(*solver);
    // Unchanged readings still add a row, so b holds 2 and a holds 1. A size of 2 after the
    // assignment shows that a's row was replaced; appending would give 3.
    b.update(*solver);
    a = b;
    EXPECT_EQ(a.size(), 2);
    const std::string before = printed(a);
    readings(9, 9, 9, 9, 9, 9);
    b.update(*solver);
    EXPECT_EQ(b.size(), 3);
    EXPECT_EQ(printed(a), before);
    b.clear();
    EXPECT_EQ(printed(a), before);
}
