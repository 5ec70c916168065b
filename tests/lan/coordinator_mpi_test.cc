// The coordinator's per-trial and run figures, with islands that report
// scripted findings through the real reports over MPI. Runs under mpiexec
// with 2, 3 or 5 processes; every process runs every trial and the checks use
// EXPECT only, so that a failure on one process never leaves the others
// waiting.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Varlo.hh"
#include "solver_fixture.hh"

using namespace Varlo;

namespace {

const uint32 generations = 10;

// What an island reports as its best of the trial: `gain` fitness above the
// initial population's best, found at `generation`, `time` into the trial.
struct Finding {
    double gain;
    uint32 generation;
    float time;
};

// Island 1 finds the group's best; every other island finds `others`. The
// expected figures are given for 2, 3 and 5 processes: the per-trial
// generation is the truncated mean over the islands of their own best-found
// generations, and the run's generation is that of the trial holding the
// run's best.
struct TrialCase {
    const char* name;
    Finding island_1;
    Finding others;
    uint32 trial_generation[3];
    uint32 run_generation[3];
    unsigned int run_best_trial;
};

// In this order; the run's best is +30 found at 500 us in trial 1, then at
// 200 us in trial 4, then +40 in trial 6.
const TrialCase trials[] = {
    {"FirstTrial", {30, 2, 500}, {20, 7, 50}, {2, 4, 5}, {2, 4, 5}, 1},
    {"WorseTrial", {10, 9, 100}, {5, 1, 50}, {9, 5, 3}, {2, 4, 5}, 1},
    {"EqualFoundLater", {30, 6, 900}, {20, 8, 50}, {6, 7, 7}, {2, 4, 5}, 1},
    {"EqualFoundEarlier", {30, 1, 200}, {20, 10, 50}, {1, 5, 7}, {1, 5, 7}, 4},
    // At the same moment the run's best stays with trial 4, its generation does not.
    {"EqualFoundAtTheSameTime", {30, 4, 200}, {20, 3, 50}, {4, 3, 3}, {4, 3, 3}, 4},
    {"BetterTrial", {40, 3, 5000}, {20, 5, 50}, {3, 4, 4}, {3, 4, 4}, 6},
};

int column_for(int nb_proc) {
    switch (nb_proc) {
    case 2:
        return 0;
    case 3:
        return 1;
    case 5:
        return 2;
    }
    return -1;
}

const TrialCase* g_trial = nullptr;
double g_base_fitness = 0.0;

// An island that evolves nothing: at the scripted generation its trial best
// becomes the scripted finding, and it reports every generation as with a
// report interval of 1.
class Scripted_Solver : public Solver_Lan {
public:
    using Solver_Lan::Solver_Lan;

    void DoStep() override {
        current_iteration(current_iteration() + 1);
        const Finding& f = pid() == 1 ? g_trial->island_1 : g_trial->others;
        if (current_iteration() == f.generation) {
            best_cost_trial(g_base_fitness + f.gain);
            iteration_best_found_in_trial(f.generation);
            time_best_found_trial(f.time);
        }
        send_local_state_to(pid());
    }
};

solver_test::Setting* g_setting = nullptr;
Scripted_Solver* g_solver = nullptr;

// Every parent overloads one route: far from the instance's best known cost,
// so no trial can end early, and below every scripted finding.
void overload(Population& pop) {
    pop.initialize();
    const Solution one_route(g_setting->pbm);
    for (int i = 0; i < pop.parents().size(); i++)
        pop.solution(i) = one_route;
    pop.evaluate_parents();
    g_base_fitness = pop.best_cost();
}

// The fourth and fifth columns of the table's last row.
void last_row(uint32& generation, double& time) {
    std::ostringstream os;
    g_solver->userstatistics().write_rows(os);
    const std::string rows = os.str();
    std::istringstream row(rows.substr(rows.rfind('\n') + 1));
    unsigned int trial = 0;
    double best = 0, worst = 0;
    row >> trial >> best >> worst >> generation >> time;
}

std::string state_line(const std::string& label) {
    const std::string block = g_solver->state_block();
    const std::size_t at = block.find("\n" + label);
    if (at == std::string::npos)
        return "";
    return block.substr(at + 1, block.find('\n', at + 1) - at - 1);
}

TEST(CoordinatorFigures, TrialGenerationIsTheIslandsMeanAndTheRunKeepsItsBestTrials) {
    const int pid = g_solver->pid();
    const int column = column_for(g_solver->netstream().pnumber());
    EXPECT_GE(column, 0) << "run with 2, 3 or 5 processes";
    Population pop(g_setting->pbm, *g_setting->params);
    overload(pop);
    for (const TrialCase& c : trials) {
        SCOPED_TRACE(c.name);
        g_trial = &c;
        const int rows = g_solver->userstatistics().size();
        g_solver->run(pop, generations);
        if (pid != 0 || column < 0)
            continue;
        ASSERT_EQ(g_solver->userstatistics().size(), rows + 1);
        uint32 generation = 0;
        double time = 0;
        last_row(generation, time);
        EXPECT_EQ(generation, c.trial_generation[column]);
        // The time column is that of the group's best, not a mean.
        EXPECT_EQ(time, c.island_1.time);
        EXPECT_EQ(g_solver->iteration_best_found_in_trial(), c.trial_generation[column]);
        EXPECT_EQ(g_solver->iteration_best_found(), c.run_generation[column]);
        EXPECT_EQ(g_solver->trial_best_found(), c.run_best_trial);
        EXPECT_EQ(state_line("Iteration best found: "),
                  "Iteration best found: " + std::to_string(c.run_generation[column]));
        EXPECT_EQ(state_line("Iteration best found in trial: "),
                  "Iteration best found in trial: " + std::to_string(c.trial_generation[column]));
    }
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    solver_test::Config config;
    config.generations = generations;
    config.runs = sizeof(trials) / sizeof(trials[0]);
    g_setting = new solver_test::Setting("tiny.txt", config);
    g_solver = new Scripted_Solver(g_setting->pbm, *g_setting->params, argc, argv);
    const int status = RUN_ALL_TESTS();
    // Its destruction ends the message passing.
    delete g_solver;
    delete g_setting;
    return status;
}
