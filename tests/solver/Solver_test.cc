// The solver's bookkeeping: construction values, state variables and their
// registration, KeepHistory's rules, bounded reads and the printed state.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "pro/Operator_Pool.hh"
#include "req/Intra_Operator.hh"
#include "req/Solution.hh"
#include "solver_fixture.hh"

namespace {

using solver_test::BookkeepingSolver;
using solver_test::Config;
using solver_test::same_tour;
using solver_test::Setting;
using Varlo::Solution;

// Stands for "no figure yet". For a maximizing instance bests start at -inf and worsts at +inf, so
// the first finite figures replace both without a special case.
const double inf = std::numeric_limits<double>::infinity();

Config small_config() {
    Config c;
    c.population = 4;
    c.offspring = 4;
    return c;
}

// Members are built in the order declared, and the solver takes its problem and parameters from
// the setting, so the setting must stay first. sc() gives the solver's own state store, which lets
// a test write a variable by name, past the typed accessors, and then see what the accessors make
// of it.
class SolverCore : public ::testing::Test {
protected:
    Setting setting{"tiny.txt", small_config()};
    BookkeepingSolver solver{setting.pbm, *setting.params};
    StateCenter& sc() { return *solver.GetState(); }
};

TEST_F(SolverCore, ConstructionValuesForAMaximizingInstance) {
    EXPECT_EQ(solver.current_trial(), 0u);
    EXPECT_EQ(solver.current_iteration(), 0u);
    EXPECT_EQ(solver.display_state(), 0);
    EXPECT_EQ(solver.best_cost_trial(), -inf);
    EXPECT_EQ(solver.global_best_cost(), -inf);
    EXPECT_EQ(solver.current_best_cost(), -inf);
    EXPECT_EQ(solver.worst_cost_trial(), inf);
    EXPECT_EQ(solver.global_worst_cost(), inf);
    EXPECT_EQ(solver.current_worst_cost(), inf);
    EXPECT_EQ(solver.current_average_cost(), 0.0);
    EXPECT_EQ(solver.current_standard_deviation(), 0.0);
    EXPECT_EQ(solver.time_best_found(), 0.0f);
    EXPECT_EQ(solver.trial_best_found(), 0u);
    // Before any run the global best is a plain freshly built solution, not an empty one, so it
    // can be read at once.
    EXPECT_TRUE(same_tour(solver.global_best_solution(), Solution(setting.pbm)));
    EXPECT_EQ(solver.pid(), 0);

    // Each of these getters returns a newly allocated array of five floats that the caller owns,
    // hence the delete[] in the loop. Every test below that reads a probability has to free it in
    // the same way.
    std::vector<float*> probabilities = {solver.crossover_probability(),
                                         solver.mutation_probability()};
    for (int i = 0; i < 6; i++)
        probabilities.push_back(solver.user_op_probability(i));
    for (float* p : probabilities) {
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(p[i], 0.0f);
        delete[] p;
    }
    EXPECT_EQ(solver.migration_rate(), 0u);
    EXPECT_EQ(solver.migration_selection_conf_2(), 0u);
    EXPECT_EQ(solver.select_parents(), 0u);
    EXPECT_EQ(solver.select_offprings(), 0u);
    EXPECT_EQ(solver.parameter_select_offsprings(), 0u);
}

// One width from construction on: the byte the configuration's mirror stores.
TEST(SolverConstruction, DisplayFlagIsStoredAsOneByte) {
    Config c = small_config();
    c.display = 1;
    Setting setting("tiny.txt", c);
    BookkeepingSolver solver(setting.pbm, *setting.params);
    EXPECT_EQ(solver.display_state(), 1);
    const State_Vble& v = solver.GetState()->get("_display_state");
    // Items times item length gives the variable's total size in bytes, so the check holds however
    // the single byte is split into the two.
    EXPECT_EQ(v.get_nitems() * v.get_length(), 1u);
}

TEST_F(SolverCore, RegistersEveryVariableInOrder) {
    // The order is part of what is checked: adding, renaming or moving a state variable in the
    // solver needs the same change here.
    const std::vector<std::string> expected = {"_current_trial",
                                               "_current_iteration",
                                               "_current_best_solution",
                                               "_current_best_cost",
                                               "_current_worst_cost",
                                               "_current_average_cost",
                                               "_current_standard_deviation",
                                               "_current_time_spent",
                                               "_best_sol_trial",
                                               "_best_cost_trial",
                                               "_worst_cost_trial",
                                               "_iteration_best_found_in_trial",
                                               "_time_best_found_trial",
                                               "_time_spent_trial",
                                               "_trial_best_found",
                                               "_iteration_best_found",
                                               "_global_best_solution",
                                               "_global_best_cost",
                                               "_global_worst_cost",
                                               "_time_best_found",
                                               "_crossover_probability",
                                               "_mutation_probability",
                                               "_migration_rate",
                                               "_migration_size",
                                               "_migration_selection_1",
                                               "_migration_selection_2",
                                               "_migration_selection_conf_1",
                                               "_migration_selection_conf_2",
                                               "_select_parents",
                                               "_select_offsprings",
                                               "_parameter_select_parents",
                                               "_parameter_select_offsprings",
                                               "_display_state",
                                               "_user_op_probability0",
                                               "_user_op_probability1",
                                               "_user_op_probability2",
                                               "_user_op_probability3",
                                               "_user_op_probability4",
                                               "_user_op_probability5",
                                               "_user_op_probability6",
                                               "_user_op_probability7",
                                               "_user_op_probability8"};
    // The walk starts at the first expected name and follows get_next() until it returns null,
    // collecting names in stored order.
    std::vector<std::string> names;
    for (State_Vble* v = sc().find("_current_trial"); v != nullptr; v = sc().get_next(*v))
        names.push_back(v->get_name());
    EXPECT_EQ(names, expected);
    // Catches what the walk can't see: a variable registered ahead of _current_trial would be
    // missing from names but would still count in size().
    EXPECT_EQ(sc().size(), expected.size());
}

// The loop takes both the count and the names from the operator family itself, so a new operator
// that has no state variable in the solver fails here without a change to the test.
TEST_F(SolverCore, MirrorsEveryMemberOfTheOperatorFamily) {
    for (unsigned int n = 0; n < Varlo::intra_operator_count(); n++)
        EXPECT_NE(sc().find(Varlo::intra_operator_state_name(n)), nullptr) << n;
}

TEST_F(SolverCore, StoresEachValueInItsShape) {
    // A solution's size depends on the instance, so it is computed from a real one instead of
    // being written into the table.
    const unsigned long solution_bytes = Solution(setting.pbm).size();
    struct Shape {
        const char* name;
        unsigned long nitems, length;
    };
    // Items and item length are checked apart: a probability is five items of 4 bytes, 20 in all,
    // and not one item of 20. Costs take 8 bytes as doubles, times and counters 4.
    const Shape shapes[] = {
        {"_current_trial", 1, 4},
        {"_current_iteration", 1, 4},
        {"_current_best_solution", 1, solution_bytes},
        {"_best_sol_trial", 1, solution_bytes},
        {"_global_best_solution", 1, solution_bytes},
        {"_current_best_cost", 1, 8},
        {"_global_worst_cost", 1, 8},
        {"_current_time_spent", 1, 4},
        {"_time_best_found", 1, 4},
        {"_crossover_probability", 5, 4},
        {"_user_op_probability4", 5, 4},
        {"_migration_rate", 1, 4},
        {"_parameter_select_offsprings", 1, 4},
        {"_display_state", 1, 1},
    };
    for (const Shape& s : shapes) {
        const State_Vble& v = sc().get(s.name);
        EXPECT_EQ(v.get_nitems(), s.nitems) << s.name;
        EXPECT_EQ(v.get_length(), s.length) << s.name;
    }
}

// Starting figures, the call's arguments, and which of the four figures change.
struct HistoryCase {
    // Shown through SCOPED_TRACE, so a failure in the loop names its row.
    const char* what;
    // The figures up to global_worst are written into the solver before the call. They are also
    // the values expected afterwards wherever a flag is false.
    double trial_best;
    float trial_time;
    double global_best;
    float global_time;
    double trial_worst;
    double global_worst;
    // From here to time: the arguments of KeepHistory, and the values expected wherever a flag is
    // true.
    double best;
    double worst;
    float time;
    // The trial and global flags are separate because a trial can improve its own record without
    // touching the global one.
    bool trial_best_changes, global_best_changes, trial_worst_changes, global_worst_changes;
};

// The rows pin down two rules. A best replaces the record if it is higher, or if it is equal and
// was found earlier: 100 at time 3 beats 100 at time 5, at time 8 it does not. A worst has to be
// strictly lower. The global record is looked at only when the trial's has just changed: with a
// trial best of 200 and a global best of 100, a call with 150 changes neither.
const HistoryCase history_cases[] = {
    {"first figures of a run", -inf, 0, -inf, 0, inf, inf, 100, 50, 4, true, true, true, true},
    {"higher best replaces trial and global", 100, 5, 100, 5, 50, 50, 120, 60, 8, true, true, false,
     false},
    {"higher best below the global one", 100, 5, 200, 5, 50, 50, 150, 60, 8, true, false, false,
     false},
    {"lower best changes nothing", 100, 5, 100, 5, 50, 50, 90, 50, 8, false, false, false, false},
    {"equal best found later changes nothing", 100, 5, 100, 5, 50, 50, 100, 50, 8, false, false,
     false, false},
    {"equal best found earlier replaces both", 100, 5, 100, 5, 50, 50, 100, 50, 3, true, true,
     false, false},
    {"equal best found earlier than the trial's only", 100, 5, 100, 1, 50, 50, 100, 50, 3, true,
     false, false, false},
    {"a global best that is no trial best changes nothing", 200, 5, 100, 5, 50, 50, 150, 50, 3,
     false, false, false, false},
    {"lowest worst ever replaces both worsts", 100, 5, 100, 5, 50, 50, 90, 40, 8, false, false,
     true, true},
    {"new trial worst above the global one", 100, 5, 100, 5, inf, 40, 90, 45, 8, false, false, true,
     false},
    {"a global worst that is no trial worst changes nothing", 100, 5, 100, 5, 30, 50, 90, 40, 8,
     false, false, false, false},
    {"equal worst changes nothing", 100, 5, 100, 5, 50, 50, 90, 50, 8, false, false, false, false},
};

TEST_F(SolverCore, KeepHistoryRules) {
    // Two tours that are easy to tell apart: the identity is stored beforehand, the reversed one
    // is offered, so a comparison shows whether the solution was replaced along with its cost.
    const Solution identity(setting.pbm);
    const Solution newer = solver_test::reversed(setting.pbm);
    for (const HistoryCase& c : history_cases) {
        SCOPED_TRACE(c.what);
        // One solver serves all rows, so everything KeepHistory reads or writes is set anew for
        // each row. Otherwise a row would start from the results of the row before.
        solver.current_trial(2);
        solver.current_iteration(7);
        solver.best_cost_trial(c.trial_best);
        solver.time_best_found_trial(c.trial_time);
        solver.global_best_cost(c.global_best);
        solver.time_best_found(c.global_time);
        solver.worst_cost_trial(c.trial_worst);
        solver.global_worst_cost(c.global_worst);
        solver.best_solution_trial(identity);
        solver.global_best_solution(identity);
        // 99 differs from the current trial 2 and iteration 7, so a field that was written can't
        // be mistaken for one left alone.
        solver.iteration_best_found_in_trial(99);
        solver.trial_best_found(99);
        solver.iteration_best_found(99);

        solver.KeepHistory(newer, c.best, c.worst, c.time);

        // Cost, time, iteration and solution must change together or not at all. A mix would
        // describe a best that was never found.
        if (c.trial_best_changes) {
            EXPECT_EQ(solver.best_cost_trial(), c.best);
            EXPECT_EQ(solver.time_best_found_trial(), c.time);
            EXPECT_EQ(solver.iteration_best_found_in_trial(), 7u);
            EXPECT_TRUE(same_tour(solver.best_solution_trial(), newer));
        } else {
            EXPECT_EQ(solver.best_cost_trial(), c.trial_best);
            EXPECT_EQ(solver.time_best_found_trial(), c.trial_time);
            EXPECT_EQ(solver.iteration_best_found_in_trial(), 99u);
            EXPECT_TRUE(same_tour(solver.best_solution_trial(), identity));
        }
        // The global record also notes the trial it came from, here 2, because an iteration number
        // alone is ambiguous over several trials.
        if (c.global_best_changes) {
            EXPECT_EQ(solver.global_best_cost(), c.best);
            EXPECT_EQ(solver.time_best_found(), c.time);
            EXPECT_EQ(solver.trial_best_found(), 2u);
            EXPECT_EQ(solver.iteration_best_found(), 7u);
            EXPECT_TRUE(same_tour(solver.global_best_solution(), newer));
        } else {
            EXPECT_EQ(solver.global_best_cost(), c.global_best);
            EXPECT_EQ(solver.time_best_found(), c.global_time);
            EXPECT_EQ(solver.trial_best_found(), 99u);
            EXPECT_EQ(solver.iteration_best_found(), 99u);
            EXPECT_TRUE(same_tour(solver.global_best_solution(), identity));
        }
        // Worsts have neither time nor solution of their own, so only the two costs are compared.
        EXPECT_EQ(solver.worst_cost_trial(), c.trial_worst_changes ? c.worst : c.trial_worst);
        EXPECT_EQ(solver.global_worst_cost(), c.global_worst_changes ? c.worst : c.global_worst);
    }
}

TEST_F(SolverCore, RefreshStateStoresTheFiguresAndKeepsHistory) {
    const Solution sol = solver_test::reversed(setting.pbm);
    solver.current_iteration(3);
    // Sets the solver's working figures, not yet its state variables: solution, best, worst,
    // average, deviation, total time, trial time. All the numbers differ, so two swapped fields
    // would show.
    solver.figures(sol, 9999950.5, 9999000.25, 9999500.0, 12.5, 2500.0f, 1500.0f);
    solver.RefreshState();
    EXPECT_TRUE(same_tour(solver.current_best_solution(), sol));
    EXPECT_EQ(solver.current_best_cost(), 9999950.5);
    EXPECT_EQ(solver.current_worst_cost(), 9999000.25);
    EXPECT_EQ(solver.current_average_cost(), 9999500.0);
    EXPECT_EQ(solver.current_standard_deviation(), 12.5);
    EXPECT_EQ(solver.current_time_spent(), 2500.0f);
    EXPECT_EQ(solver.time_spent_trial(), 1500.0f);
    // RefreshState also passes the figures on to the history. Since the records are still
    // infinite, this first best and worst enter both the trial's record and the global one, with
    // iteration 3.
    EXPECT_EQ(solver.best_cost_trial(), 9999950.5);
    EXPECT_EQ(solver.worst_cost_trial(), 9999000.25);
    EXPECT_EQ(solver.iteration_best_found_in_trial(), 3u);
    EXPECT_EQ(solver.global_best_cost(), 9999950.5);
}

TEST_F(SolverCore, UpdateFromStateTakesTheFiguresBack) {
    const Solution sol = solver_test::reversed(setting.pbm);
    // The opposite direction to RefreshState: the state variables are filled first, and
    // UpdateFromState must carry them into the working figures.
    solver.current_best_solution(sol);
    solver.current_best_cost(9999960.0);
    solver.current_worst_cost(9999100.0);
    solver.current_time_spent(700.0f);
    solver.time_spent_trial(300.0f);
    solver.UpdateFromState();
    EXPECT_EQ(solver.working_best(), 9999960.0);
    EXPECT_EQ(solver.working_worst(), 9999100.0);
    EXPECT_EQ(solver.working_total_time(), 700.0f);
    EXPECT_TRUE(same_tour(solver.working_solution(), sol));
    // Taking the state back updates the history as well. The time it records is the trial's 300,
    // not the total of 700.
    EXPECT_EQ(solver.best_cost_trial(), 9999960.0);
    EXPECT_EQ(solver.time_best_found_trial(), 300.0f);
}

TEST_F(SolverCore, GettersNeverReadPastTheirDestination) {
    // Longer contents are cut to the destination, shorter ones leave zeros.
    const unsigned char twelve[12] = {5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // Twelve bytes are stored as three items of 4, but the getter has room for four. It takes the
    // first item, 5 in little-endian order; the 0xFF bytes behind it would show up if more or
    // other bytes were used.
    sc().set_contents_state_variable("_current_trial", reinterpret_cast<const char*>(twelve), 3, 4);
    EXPECT_EQ(solver.current_trial(), 5u);
    // Only two bytes are stored for a four-byte counter. 0x34, 0x12 reads as 0x1234 in
    // little-endian order, provided the getter clears the upper two bytes and does not leave old
    // contents in them.
    const unsigned char two[2] = {0x34, 0x12};
    sc().set_contents_state_variable("_current_iteration", reinterpret_cast<const char*>(two), 1,
                                     2);
    EXPECT_EQ(solver.current_iteration(), 0x1234u);

    // The same cut for doubles: of three stored costs only the first is read.
    const double costs[3] = {9999900.5, -1.0, -2.0};
    sc().set_contents_state_variable("_global_best_cost", reinterpret_cast<const char*>(costs), 3,
                                     8);
    EXPECT_EQ(solver.global_best_cost(), 9999900.5);

    // A solution variable with more bytes than a tour: only size() bytes are used.
    const Solution sol = solver_test::reversed(setting.pbm);
    // The 64 extra bytes are filled with 0x7f and not with zeros, so any that got into the tour
    // would make it differ.
    std::vector<char> longer(sol.size() + 64, '\x7f');
    std::memcpy(longer.data(), sol.to_String(), sol.size());
    sc().set_contents_state_variable("_best_sol_trial", longer.data(), 1, longer.size());
    EXPECT_TRUE(same_tour(solver.best_solution_trial(), sol));

    // Nine floats are stored where the getter's array holds five. Index 4 is the last valid one
    // and must hold 4.0; the values 5 to 8 are dropped.
    const float many[9] = {0.25f, 1, 2, 3, 4, 5, 6, 7, 8};
    sc().set_contents_state_variable("_mutation_probability", reinterpret_cast<const char*>(many),
                                     9, 4);
    float* p = solver.mutation_probability();
    EXPECT_EQ(p[0], 0.25f);
    EXPECT_EQ(p[4], 4.0f);
    delete[] p;

    // An operator stores a single float: the rest of the array stays zero.
    const float one = 0.6f;
    sc().set_contents_state_variable("_crossover_probability", reinterpret_cast<const char*>(&one),
                                     1, 4);
    p = solver.crossover_probability();
    EXPECT_EQ(p[0], 0.6f);
    EXPECT_EQ(p[1], 0.0f);
    delete[] p;
}

// The flag is written in two ways, by name as a raw byte and through the solver's setter, and both
// must leave a variable one byte long.
TEST_F(SolverCore, DisplayFlagKeepsItsOneByteWhoeverWritesIt) {
    const char byte = 1;
    sc().set_contents_state_variable("_display_state", &byte, 1, 1);
    EXPECT_EQ(solver.display_state(), 1);
    const char zero = 0;
    sc().set_contents_state_variable("_display_state", &zero, 1, 1);
    EXPECT_EQ(solver.display_state(), 0);
    // The setter reduces its argument to a flag: 2 is stored as 1 and not as the byte 2.
    solver.display_state(2);
    EXPECT_EQ(solver.display_state(), 1);
    EXPECT_EQ(sc().get("_display_state").get_length(), 1u);
}

TEST_F(SolverCore, UserOpProbabilityAddressesItsIndexedVariable) {
    const float value = 0.7f;
    // The index is part of the variable's name, so user_op_probability(3) has to read what was
    // stored under the name ending in 3.
    sc().set_contents_state_variable("_user_op_probability3", reinterpret_cast<const char*>(&value),
                                     1, 4);
    float* p = solver.user_op_probability(3);
    EXPECT_EQ(p[0], 0.7f);
    delete[] p;
    // The neighbour is still zero, which shows that the write reached one operator only.
    p = solver.user_op_probability(2);
    EXPECT_EQ(p[0], 0.0f);
    delete[] p;

    const float written[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
    // The setter with an array stores all five floats, unlike the single value stored by name
    // above.
    solver.user_op_probability(1, written);
    float back[5] = {};
    unsigned long nitems = 0, length = 0;
    // Reads the raw variable without the getter, which would fill up missing values with zeros.
    // The call is given the buffer's size of 20 bytes and reports the stored shape through its
    // last two arguments.
    sc().get_contents_state_variable("_user_op_probability1", reinterpret_cast<char*>(back),
                                     sizeof back, nitems, length);
    EXPECT_EQ(nitems, 5u);
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(back[4], 0.5f);
}

TEST_F(SolverCore, RefreshCfgStateMirrorsTheOperatorsAndSelections) {
    // Copies the configured operators, selections and migration settings into the state variables,
    // which hold zeros until then. The values below are those of the fixture's configuration.
    solver.RefreshCfgState();
    float* p = solver.crossover_probability();
    EXPECT_EQ(p[0], 0.8f);
    delete[] p;
    p = solver.mutation_probability();
    EXPECT_EQ(p[0], 0.2f);
    delete[] p;
    // A selection is mirrored as two variables, the method and its parameter: parents use method 1
    // with parameter 2, offspring method 4 with parameter 0.
    EXPECT_EQ(solver.select_parents(), 1u);
    EXPECT_EQ(solver.parameter_select_parents(), 2u);
    EXPECT_EQ(solver.select_offprings(), 4u);
    EXPECT_EQ(solver.parameter_select_offsprings(), 0u);
    EXPECT_EQ(solver.migration_rate(), 25u);
    EXPECT_EQ(solver.migration_size(), 1u);
    // The refresh must not widen the flag either: it stays one byte, the width it has from
    // construction on.
    EXPECT_EQ(sc().get("_display_state").get_length(), 1u);
    EXPECT_EQ(solver.display_state(), 0);
}

TEST_F(SolverCore, UpdateFromCfgStateAppliesChangedSettings) {
    // Must come first: it fills the state variables with the current settings. Without it, those
    // not changed below would still hold their zeros from construction, and the update would apply
    // them as well.
    solver.RefreshCfgState();
    // An outside agent retunes the running solver by variable name.
    const float mutation = 0.5f;
    sc().set_contents_state_variable("_mutation_probability",
                                     reinterpret_cast<const char*>(&mutation), 1, 4);
    // Settings changed through the solver's accessors sit in the state variables like the one
    // written by name. They reach the parameters with UpdateFromCfgState.
    solver.select_parents(3);
    solver.parameter_select_offsprings(1);
    const char display = 1;
    sc().set_contents_state_variable("_display_state", &display, 1, 1);

    solver.UpdateFromCfgState();
    // Checked on the parameter object and not on the solver, since the solver's getters would
    // return the new state even if nothing had been applied.
    EXPECT_EQ(setting.params->select_parents(), 3u);
    EXPECT_EQ(setting.params->parameter_select_offsprings(), 1u);
    EXPECT_TRUE(setting.params->display_state());

    // The operators took the value too: storing them again yields it.
    solver.RefreshCfgState();
    float* p = solver.mutation_probability();
    EXPECT_EQ(p[0], 0.5f);
    delete[] p;
    EXPECT_EQ(solver.display_state(), 1);
}

TEST_F(SolverCore, ShowStateWritesTheTwentyFiveLineBlock) {
    // The counters get different values, so a line that prints the wrong one is noticed. Figures
    // not set here keep their construction values and appear as 0, inf or -inf.
    solver.current_trial(2);
    solver.current_iteration(40);
    solver.iteration_best_found_in_trial(17);
    solver.time_best_found_trial(1500000.0f);
    solver.time_spent_trial(250.0f);
    solver.iteration_best_found(12);
    solver.trial_best_found(1);
    solver.current_average_cost(9999970.0);
    testing::internal::CaptureStdout();
    solver.show_state();
    // The capture ends before the comparison, so gtest's own failure message goes to the real
    // output and not into the captured text.
    const std::string out = testing::internal::GetCapturedStdout();
    // Numbers appear with the six significant digits that streams use by default: 9999970 becomes
    // 9.99997e+06 and 1500000 becomes 1.5e+06, while 250 stays as it is. The comparison covers the
    // whole text, so blank lines and the space after "Trial:" and "Global:" count too.
    const std::string expected = "\n"
                                 " Current State ---------------------------------------------\n"
                                 "\n"
                                 "Current trial: 2\n"
                                 "Current iteration: 40\n"
                                 "Current best cost: -inf\n"
                                 "Current worst cost: inf\n"
                                 "Current Average cost: 9.99997e+06\n"
                                 "Current Standard Deviation: 0\n"
                                 "\n"
                                 "Trial: \n"
                                 "Best cost trial: -inf\n"
                                 "Worst cost trial: inf\n"
                                 "Iteration best found in trial: 17\n"
                                 "Time best found trial: 1.5e+06\n"
                                 "Time spent in trial: 250\n"
                                 "\n"
                                 "Global: \n"
                                 "Global best cost: -inf\n"
                                 "Global worst cost: inf\n"
                                 "Trial best found: 1\n"
                                 "Iteration best found: 12\n"
                                 "Time best found: 0\n"
                                 "\n"
                                 "Current time spent (so far): 0\n";
    EXPECT_EQ(out, expected);
}

} // namespace
