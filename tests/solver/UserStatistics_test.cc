// The per-trial results table and its recording rule.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "req/UserStatistics.hh"
#include "solver_fixture.hh"

namespace {

using solver_test::BookkeepingSolver;
using solver_test::Config;
using solver_test::Setting;
using Varlo::UserStatistics;

// The expected text is spelled out in full, trailing blanks and tabs included, so a change of a
// single character in the printed table fails these tests. A row brings its own leading newline
// and has none at its end, which is why the footer starts with one.
const std::string head = "\n"
                         "---------------------------------------------------------------\n"
                         "                   STATISTICS OF TRIALS                   \t \n"
                         "------------------------------------------------------------------\n";
const std::string foot = "\n------------------------------------------------------------------\n";

std::string text(const UserStatistics& stats) {
    std::ostringstream os;
    os << stats;
    return os.str();
}

// tiny.txt's best known cost is 40.02 and a trial has 10 generations.
class UserStatisticsTable : public ::testing::Test {
protected:
    Setting setting{"tiny.txt", Config()};

    // A solver standing at the given point of trial `trial`.
    void place(BookkeepingSolver& solver, unsigned int trial, unsigned int iteration, double best,
               bool end = true) {
        // The best value is a fitness, 10000000 minus the cost, so 9999000.0 stands for a cost of
        // 1000. The figures below that are not parameters are the same for every trial, which lets
        // the tests spell out whole rows. Call this before update(), since the figures are fetched
        // from the solver at that call.
        solver.end_trial(end);
        solver.current_trial(trial);
        solver.current_iteration(iteration);
        solver.best_cost_trial(best);
        solver.worst_cost_trial(9990000.0);
        solver.iteration_best_found_in_trial(4);
        solver.time_best_found_trial(1500000.0f);
        solver.time_spent_trial(2000000.0f);
    }
};

// Four newlines in the header and two in the footer make the six.
TEST_F(UserStatisticsTable, WithoutRowsIsSixLines) {
    UserStatistics stats;
    EXPECT_EQ(text(stats), head + foot);
}

// A default stream keeps six significant digits and turns to exponents from a million up: 9999970
// prints as 9.99997e+06, while 1234.5 stays as it is.
TEST_F(UserStatisticsTable, RowsInRecordingOrderInTheDefaultNumberFormat) {
    BookkeepingSolver solver(setting.pbm, *setting.params);
    place(solver, 1, 10, 9999970.0);
    solver.userstatistics().update(solver.pbm(), solver.trial_figures());
    place(solver, 2, 10, 9999000.0);
    solver.time_spent_trial(1234.5f);
    solver.userstatistics().update(solver.pbm(), solver.trial_figures());
    EXPECT_EQ(text(solver.userstatistics()),
              head + "\n1\t9.99997e+06\t\t9.99e+06\t\t\t4\t\t\t1.5e+06\t\t2e+06" +
                  "\n2\t9.999e+06\t\t9.99e+06\t\t\t4\t\t\t1.5e+06\t\t1234.5" + foot);
}

// Rows written as they are recorded, between the header and the footer, make
// exactly the printed table; a run cut short has the header and its rows.
TEST_F(UserStatisticsTable, RowsWrittenAsRecordedMakeThePrintedTable) {
    BookkeepingSolver solver(setting.pbm, *setting.params);
    UserStatistics& stats = solver.userstatistics();
    std::ostringstream live;
    UserStatistics::write_header(live);
    // The table writes to this stream from inside update(), so the stream has to stay alive until
    // it is replaced or unset.
    stats.write_rows_as_recorded(&live);
    place(solver, 1, 10, 9999970.0);
    stats.update(solver.pbm(), solver.trial_figures());
    EXPECT_EQ(live.str(), head + "\n1\t9.99997e+06\t\t9.99e+06\t\t\t4\t\t\t1.5e+06\t\t2e+06");
    // Generation 5 of 10 with a cost of 1000, far above 40.02: neither way of ending a trial
    // applies.
    place(solver, 2, 5, 9999000.0);
    stats.update(solver.pbm(), solver.trial_figures()); // in the middle of a trial: nothing recorded, nothing written
    place(solver, 2, 10, 9999000.0);
    stats.update(solver.pbm(), solver.trial_figures());
    UserStatistics::write_footer(live);
    EXPECT_EQ(live.str(), text(stats));

    // A null pointer ends the live output only; recording goes on.
    stats.write_rows_as_recorded(nullptr);
    const std::string before = live.str();
    place(solver, 3, 10, 9999000.0);
    stats.update(solver.pbm(), solver.trial_figures());
    // Trials 1, 2 and 3. The update in the middle of trial 2 left no row, or this would be 4.
    EXPECT_EQ(stats.size(), 3);
    EXPECT_EQ(live.str(), before);
}

struct RecordCase {
    const char* what;
    int pid;
    bool end_trial;
    unsigned int iteration;
    double best;
    bool records;
};

// A fitness of 9999960.0 is a cost of 40, within the best known 40.02, so the trial counts as
// ended before generation 10, even at generation 0.
TEST_F(UserStatisticsTable, RecordsOnlyWhenATrialHasJustEnded) {
    const RecordCase cases[] = {
        {"generation limit reached", 0, true, 10, 9999000.0, true},
        {"in the middle of a trial", 0, true, 5, 9999000.0, false},
        {"best known cost reached early", 0, true, 3, 9999960.0, true},
        {"start of a trial whose first population reaches it", 0, true, 0, 9999960.0, true},
        {"the trial is not over for the solver", 0, false, 10, 9999000.0, false},
        {"a process other than 0", 1, true, 10, 9999000.0, false},
    };
    for (const RecordCase& c : cases) {
        // A new solver for each case starts with an empty table, so the size is 1 or 0 for that
        // case alone.
        BookkeepingSolver solver(setting.pbm, *setting.params, c.pid);
        place(solver, 1, c.iteration, c.best, c.end_trial);
        solver.userstatistics().update(solver.pbm(), solver.trial_figures());
        EXPECT_EQ(solver.userstatistics().size(), c.records ? 1 : 0) << c.what;
    }
}

TEST_F(UserStatisticsTable, CopiesAreIndependentOfTheirSource) {
    BookkeepingSolver solver(setting.pbm, *setting.params);
    place(solver, 1, 10, 9999000.0);
    UserStatistics& source = solver.userstatistics();
    source.update(solver.pbm(), solver.trial_figures());
    UserStatistics copy;
    // Assignment onto an existing table is what is tested here, not copy construction. Clearing
    // the source afterwards would show up in the copy if the two shared their rows.
    copy = source;
    const std::string before = text(source);
    source.clear();
    EXPECT_EQ(source.size(), 0);
    EXPECT_EQ(copy.size(), 1);
    EXPECT_EQ(text(copy), before);
}

} // namespace
