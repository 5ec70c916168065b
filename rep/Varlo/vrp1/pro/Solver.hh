#ifndef VARLO_PRO_SOLVER_HH
#define VARLO_PRO_SOLVER_HH

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Feasible_Best.hh"
#include "pro/Population.hh"
#include "pro/SetUpParams.hh"
#include "pro/Statistics.hh"
#include "pro/Trial_Figures.hh"
#include "req/Solution.hh"
#include "req/UserStatistics.hh"

namespace Varlo {

class Generation_Exchange;
class Problem;
class Run_Control;

// The bookkeeping shared by every solver. All figures of a run (current
// generation, trial, global) live in named state variables of _sc; the
// accessors below read and write them there.
class Solver {
protected:
    const Problem& problem;
    const SetUpParams& params;
    UserStatistics _userstat;
    Statistics _stat;
    Population current_population;
    StateCenter _sc;

    double best_cost;
    double worst_cost;
    Solution best_solution;
    double average_cost;
    double standard_deviation;
    microseconds total_time_spent;
    microseconds time_spent_in_trial;
    microseconds start_trial;
    microseconds start_global;
    bool _end_trial;

    State_Vble _current_trial;
    State_Vble _current_iteration;
    State_Vble _current_best_solution;
    State_Vble _current_best_cost;
    State_Vble _current_worst_cost;
    State_Vble _current_average_cost;
    State_Vble _current_standard_deviation;
    State_Vble _current_time_spent;
    State_Vble _best_solution_trial;
    State_Vble _best_cost_trial;
    State_Vble _worst_cost_trial;
    State_Vble _iteration_best_found_in_trial;
    State_Vble _time_best_found_trial;
    State_Vble _time_spent_trial;
    State_Vble _trial_best_found;
    State_Vble _iteration_best_found;
    State_Vble _global_best_solution;
    State_Vble _global_best_cost;
    State_Vble _global_worst_cost;
    State_Vble _time_best_found;
    State_Vble _crossover_probability;
    State_Vble _mutation_probability;
    // One per intra operator that has no member above, in the family's order.
    std::vector<std::unique_ptr<State_Vble>> _user_op_probability;
    State_Vble _migration_rate;
    State_Vble _migration_size;
    State_Vble _migration_selection_1;
    State_Vble _migration_selection_2;
    State_Vble _migration_selection_conf_1;
    State_Vble _migration_selection_conf_2;
    State_Vble _select_parents;
    State_Vble _select_offsprings;
    State_Vble _parameter_select_parents;
    State_Vble _parameter_select_offsprings;
    State_Vble _display_state;

    // A driver's limits and observer; none unless the driver gives one.
    Run_Control* _control;
    Feasible_Best _feasible_trial;
    Feasible_Best _feasible_global;

    // The best, worst, average and deviation of the population after a step.
    void take_population_figures();
    // With a control: the parents that beat the trial's feasible best and
    // are feasible enter the trial's and the run's records.
    void note_feasible_parents();
    // With a control: whether the trial must end before its next generation.
    bool cut_short() const;
    // With a time limit, the moment the trial's time runs out, for the long
    // loops inside a generation; set before the first population is built.
    void arm_deadline() const;
    void disarm_deadline() const;
    // With an observer: the figures of `island` after its generation.
    void report_progress(int island, uint32 generation) const;
    // Time since the trial started, and the run's total so far.
    void measure_trial_time();

    // The first steps of every trial: the clock, the counters and the trial
    // figures start afresh (the run's figures stay).
    void begin_trial_figures();
    // A trial's population: a copy of `pop`, evaluated, its figures taken
    // and recorded, the operators' settings mirrored.
    void begin_population(const Population& pop);
    // One generation (pro/Generation.cc); `exchange` is the distributed
    // run's part of it, none for the sequential solver.
    void generation(Generation_Exchange* exchange);
    // The one trial loop: generations until a stop order, the limit, the
    // stop condition or the control ends the trial.
    void play_generations(uint32 nb_generations);
    // Whether the trial must end before its next generation on an order
    // from elsewhere; never for the sequential solver.
    virtual bool stop_ordered() const { return false; }
    // The part of a trial after StartUp, the same for both run overloads.
    virtual void play_trial(uint32 nb_generations) { play_generations(nb_generations); }
    // The clock's seed when the driver gives none: the calendar second.
    virtual long clock_seed() const;

private:
    void register_user_op_probabilities();
    // User operator variable `index`; the process aborts past them.
    State_Vble& user_op_variable(int index) const;

public:
    Solver(const Problem& pbm, const SetUpParams& setup);
    Solver(const Solver&) = delete;
    Solver& operator=(const Solver&) = delete;
    virtual ~Solver();

    virtual int pid() const;
    // Every independent trial: run(nb_evolution_steps) while trials are left.
    virtual void run();
    // One trial from a new random population, or from a copy of `pop`; the
    // stop rules are tested before every generation, the first one included.
    virtual void run(uint32 nb_generations);
    virtual void run(const Population& pop, uint32 nb_generations);
    // Starts a trial from a new random population (built on every process
    // alike, so all draw the same way); a run that cannot start is a fatal
    // configuration error.
    virtual void StartUp();
    virtual void StartUp(const Population& pop) = 0;
    virtual void DoStep() = 0;

    // The one seeding entry point of the generators every operator draws
    // from: a driver calls it after building the solver and before the
    // first trial (vrp-solve before every trial, each from its own seed). Without a rule they are
    // seeded from the clock (clock_seed(), into srand48 and srand); a rule seeds them itself, given
    // this process's number.
    using Seed_Rule = std::function<void(int pid)>;
    void seed(const Seed_Rule& rule = Seed_Rule());

    Statistics& statistics();
    UserStatistics& userstatistics();
    Population& population();
    const SetUpParams& setup() const;
    const Problem& pbm() const;
    StateCenter* GetState();

    bool end_trial() const;
    void end_trial(bool et);

    // Gives the solver a driver's control (it must outlive the run), on
    // every process of a distributed run alike.
    void control(Run_Control* control);
    const Run_Control* control() const { return _control; }
    // The best feasible plans of the current trial and of the run; kept only
    // with a control (on a coordinator, those of the whole group).
    const Feasible_Best& feasible_best_trial() const { return _feasible_trial; }
    const Feasible_Best& feasible_best_global() const { return _feasible_global; }

    unsigned int current_trial() const;
    uint32 current_iteration() const;
    Solution current_best_solution() const;
    double current_best_cost() const;
    double current_worst_cost() const;
    double current_average_cost() const;
    double current_standard_deviation() const;
    microseconds current_time_spent() const;
    Solution best_solution_trial() const;
    double best_cost_trial() const;
    double worst_cost_trial() const;
    unsigned int iteration_best_found_in_trial() const;
    microseconds time_best_found_trial() const;
    microseconds time_spent_trial() const;
    unsigned int trial_best_found() const;
    unsigned int iteration_best_found() const;
    Solution global_best_solution() const;
    double global_best_cost() const;
    double global_worst_cost() const;
    microseconds time_best_found() const;
    int display_state() const;

    // Newly allocated arrays of 5 floats, owned (delete[]) by the caller.
    float* crossover_probability() const;
    float* mutation_probability() const;
    float* user_op_probability(const int index) const;
    unsigned int migration_rate() const;
    unsigned int migration_size() const;
    unsigned int migration_selection_1() const;
    unsigned int migration_selection_2() const;
    unsigned int migration_selection_conf_1() const;
    unsigned int migration_selection_conf_2() const;
    unsigned int select_parents() const;
    unsigned int select_offprings() const;
    unsigned int parameter_select_parents() const;
    unsigned int parameter_select_offsprings() const;

    void current_trial(const unsigned int value);
    void current_iteration(const uint32 value);
    void current_best_solution(const Solution& sol);
    void current_best_cost(const double value);
    void current_worst_cost(const double value);
    void current_average_cost(const double value);
    void current_standard_deviation(const double value);
    void current_time_spent(const microseconds value);
    void best_solution_trial(const Solution& sol);
    void best_cost_trial(const double value);
    void worst_cost_trial(const double value);
    void iteration_best_found_in_trial(const unsigned int value);
    void time_best_found_trial(const microseconds value);
    void time_spent_trial(const microseconds value);
    void trial_best_found(const unsigned int value);
    void iteration_best_found(const unsigned int value);
    void global_best_solution(const Solution& sol);
    void global_best_cost(const double value);
    void global_worst_cost(const double value);
    void time_best_found(const microseconds value);
    void display_state(const int value);

    void crossover_probability(const float* probability);
    void mutation_probability(const float* probability);
    void user_op_probability(const int index, const float* probability);
    void migration_rate(const unsigned int rate);
    void migration_size(const unsigned int size);
    void migration_selection_1(const unsigned int seleciton_1);
    void migration_selection_2(const unsigned int selection_2);
    void migration_selection_conf_1(const unsigned int selection_conf_1);
    void migration_selection_conf_2(const unsigned int selection_conf_2);
    void select_parents(const unsigned int selection);
    void select_offsprings(const unsigned int selection);
    void parameter_select_parents(const unsigned int value);
    void parameter_select_offsprings(const unsigned int value);

    // The trial's figures as the stop condition and the summary read them.
    Trial_Figures trial_figures() const;
    // The stop condition on this solver's figures.
    bool best_known_reached() const;
    // The per-trial summary's look at this step.
    void record_user_statistics() { _userstat.update(problem, trial_figures()); }

    // Stores the current figures, then keeps the trial and global extremes.
    void RefreshState();
    void UpdateFromState();
    // Mirrors the operators' and the selection settings into state variables, and back.
    void RefreshCfgState();
    void UpdateFromCfgState();
    void KeepHistory(const Solution& best_sol, const double best_cost, const double worst_cost,
                     const microseconds time_spent_in_trial);
    // Prints the state block on standard output, in one piece.
    void show_state() const;
    // The state block as show_state prints it.
    std::string state_block() const;
};

// The stop condition on a solver's figures.
bool terminateQ(const Problem& pbm, const Solver& solver, const SetUpParams& setup);

} // namespace Varlo

#endif
