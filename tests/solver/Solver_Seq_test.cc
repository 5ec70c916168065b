// The sequential solver: whole runs in one process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "pro/Solver_Seq.hh"
#include "req/StopCondition_1.hh"
#include "solver_fixture.hh"

namespace {

using solver_test::Config;
using solver_test::Setting;
using Varlo::Solver_Seq;

// One line of the printed table. The fields stand in the order of the columns, and rows() extracts
// them in that order.
struct Row {
    unsigned int trial;
    double best, worst;
    unsigned long iteration;
    double time_best, time_spent;
};

// The rows of the results table, in order.
std::vector<Row> rows(const Varlo::UserStatistics& stats) {
    // Reads the figures back from the printed text, so the checks cover the output format as well
    // as the values, at the precision of the print.
    std::ostringstream os;
    os << stats;
    std::istringstream lines(os.str());
    std::vector<Row> result;
    std::string line;
    while (std::getline(lines, line)) {
        // Only lines with tabs that do not begin with a space are data rows; blank lines and other
        // text are passed over.
        if (line.empty() || line.find('\t') == std::string::npos || line[0] == ' ')
            continue;
        std::istringstream fields(line);
        Row r{};
        fields >> r.trial >> r.best >> r.worst >> r.iteration >> r.time_best >> r.time_spent;
        // A non-fatal check is needed here, because the ASSERT macros return without a value and
        // cannot be used in a function that returns a vector.
        EXPECT_FALSE(fields.fail()) << line;
        result.push_back(r);
    }
    return result;
}

// Moves on by one character after each match, so overlapping matches count too: "aa" occurs twice
// in "aaa".
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        n++;
    return n;
}

TEST(SolverSeq, RunsEveryTrialOnCmt01WithOneRowEach) {
    Config c;
    c.runs = 3;
    c.generations = 15;
    c.population = 10;
    c.offspring = 10;
    Setting setting("CMT01.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    testing::internal::CaptureStdout();
    solver.run();
    testing::internal::GetCapturedStdout();

    EXPECT_EQ(solver.current_trial(), 3u);
    EXPECT_EQ(solver.current_iteration(), 15u);
    const std::vector<Row> table = rows(solver.userstatistics());
    ASSERT_EQ(table.size(), 3u);
    // Starts below the fitness values expected in the table, so the first row replaces it.
    double best_of_run = -1;
    for (unsigned int i = 0; i < table.size(); i++) {
        EXPECT_EQ(table[i].trial, i + 1);
        EXPECT_LE(table[i].iteration, 15u);
        // The instance is maximized, so the worst fitness of a trial cannot exceed its best.
        EXPECT_LE(table[i].worst, table[i].best);
        EXPECT_LE(table[i].time_best, table[i].time_spent);
        if (table[i].best > best_of_run)
            best_of_run = table[i].best;
    }
    // The printed bests carry six digits; the global best is the highest of them.
    EXPECT_NEAR(solver.global_best_cost(), best_of_run, 10.0);
    EXPECT_GE(solver.trial_best_found(), 1u);
    EXPECT_LE(solver.trial_best_found(), 3u);
    EXPECT_GE(solver.statistics().size(), 3);
}

TEST(SolverSeq, StopsTrialsEarlyOnceTheBestKnownCostIsReached) {
    Config c;
    c.runs = 3;
    c.generations = 5000;
    c.population = 30;
    c.offspring = 30;
    Setting setting("tiny.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    // A fixed seed makes it repeatable that each of the three trials reaches the known cost well
    // before 5000 generations.
    random_seed(20240601);
    testing::internal::CaptureStdout();
    for (unsigned int trial = 1; trial <= 3; trial++) {
        // Called with a number of generations, run() performs one trial and raises the trial
        // counter, so three calls leave three rows.
        solver.run(setting.params->nb_evolution_steps());
        EXPECT_LT(solver.current_iteration(), c.generations) << "trial " << trial;
        // Asking the stop condition again after the run shows that it holds for the state in which
        // the trial ended.
        EXPECT_TRUE(Varlo::terminateQ(setting.pbm, solver, *setting.params));
        // Fitness counts down from 10000000, so the subtraction turns it back into a cost: 9999960
        // would give 40, inside the bound.
        EXPECT_LE(10000000.0 - solver.best_cost_trial(), 40.025);
    }
    testing::internal::GetCapturedStdout();

    const std::vector<Row> table = rows(solver.userstatistics());
    ASSERT_EQ(table.size(), 3u);
    for (unsigned int i = 0; i < table.size(); i++) {
        EXPECT_EQ(table[i].trial, i + 1);
        EXPECT_LT(table[i].iteration, c.generations);
    }
    // The trial ends in the generation that found the best.
    EXPECT_EQ(table.back().iteration, solver.current_iteration());
}

// With zero runs the solver must not even start a trial: the counter stays at 0, no statistics row
// is added and nothing is printed.
TEST(SolverSeq, NoTrialsMeansNothingHappens) {
    Config c;
    c.runs = 0;
    Setting setting("tiny.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    testing::internal::CaptureStdout();
    solver.run();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(solver.current_trial(), 0u);
    EXPECT_EQ(solver.userstatistics().size(), 0);
}

TEST(SolverSeq, ZeroGenerationsRecordsEachStartedTrial) {
    Config c;
    c.runs = 2;
    c.generations = 0;
    Setting setting("CMT01.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    testing::internal::CaptureStdout();
    solver.run();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(solver.current_iteration(), 0u);
    const std::vector<Row> table = rows(solver.userstatistics());
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[1].trial, 2u);
    EXPECT_EQ(table[1].iteration, 0u);
    // A positive best shows that the starting population was evaluated although no generation
    // followed; an untouched solver would still hold minus infinity.
    EXPECT_GT(solver.best_cost_trial(), 0.0);
}

TEST(SolverSeq, DisplayFlagPrintsTheStateAfterStartAndEveryGeneration) {
    Config c;
    c.runs = 1;
    c.generations = 3;
    c.display = 1;
    Setting setting("CMT01.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    testing::internal::CaptureStdout();
    solver.run();
    const std::string out = testing::internal::GetCapturedStdout();
    // Four blocks for three generations: one after the start and one after each generation. The
    // check below makes sure that the last state is not printed a second time at the end.
    EXPECT_EQ(count(out, " Current State ------"), 4u);
    EXPECT_EQ(count(out, "Current iteration: 3\n"), 1u);
}

TEST(SolverSeq, SolversSeededFromTheClockInTheSameSecondDrawTheSameNumbers) {
    Setting setting("tiny.txt", Config());
    // Read before the first seeding and compared after the second. Equal readings mean that both
    // seeds came from the same second; otherwise the streams may differ and the test is skipped.
    const time_t before = time(nullptr);
    Solver_Seq first(setting.pbm, *setting.params);
    first.seed();
    const double real1 = drand48();
    const int int1 = rand();
    Solver_Seq second(setting.pbm, *setting.params);
    second.seed();
    const double real2 = drand48();
    const int int2 = rand();
    if (time(nullptr) != before)
        GTEST_SKIP() << "the second changed between the two constructions";
    EXPECT_EQ(real1, real2);
    EXPECT_EQ(int1, int2);
}

// The driver's rule is the only seeding: building a solver draws and seeds nothing.
TEST(SolverSeq, SeedsOnlyThroughItsEntryPoint) {
    Setting setting("tiny.txt", Config());
    random_seed(5);
    // The first number after seed 5 serves as a probe: if building the solver drew or reseeded
    // anything, the next draw would no longer match it.
    const double expected = drand48();
    random_seed(5);
    Solver_Seq solver(setting.pbm, *setting.params);
    EXPECT_EQ(drand48(), expected);

    // Starts at -1 because the sequential solver passes 0, so a rule that was not called cannot be
    // mistaken for one that was.
    int seen = -1;
    solver.seed([&seen](int pid) {
        seen = pid;
        random_seed(5);
    });
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(drand48(), expected);
}

using SolverSeqDeathTest = ::testing::Test;

TEST_F(SolverSeqDeathTest, RefusesATrialWithoutRefreshInterval) {
    Config c;
    c.refresh = 0;
    Setting setting("tiny.txt", c);
    Solver_Seq solver(setting.pbm, *setting.params);
    // The death test runs the statement in a child process, so the exit with code 1 does not end
    // the test program. The text is matched against what the child wrote to stderr.
    EXPECT_EXIT(solver.run(), testing::ExitedWithCode(1), "refresh_global_state>=1");
}

} // namespace
