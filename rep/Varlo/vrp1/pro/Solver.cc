/*
 * Runs the trials of a search and keeps their clocks and records, leaving the starting population
 * and the single step to derived classes. Each trial goes through arm_deadline, StartUp,
 * play_trial and disarm_deadline. StartUp is expected to call begin_trial_figures before
 * begin_population, because the counters and reset records must stand before the first figures are
 * compared with them. Plain members hold the working figures and RefreshState copies them into the
 * state variables, which the accessors read. The optional control adds a time limit, an observer
 * and the records of feasible solutions.
 */
#include "pro/Solver.hh"

#include <cstdlib>
#include <ctime>

#include "Quorra/deadline.hh"
#include "pro/Direction.hh"
#include "pro/Run_Control.hh"
#include "req/Problem.hh"

namespace Varlo {

namespace {

// Five entries, because store_probabilities reads that many floats from the pointer it is given.
const float no_probabilities[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};

} // namespace

// The best starts at the infinity any finite cost beats and the worst at the opposite one: with
// direction 1 these are minus and plus infinity. Members are initialised in declaration order, so
// best_cost is ready for worst_cost, and _sc exists before the variables that take it.
Solver::Solver(const Problem& pbm, const SetUpParams& setup)
    : problem(pbm), params(setup), _userstat(), _stat(), current_population(pbm, setup), _sc(),
      best_cost(-pbm.direction() * infinity()), worst_cost(-best_cost), best_solution(pbm),
      average_cost(0.0), standard_deviation(0.0), total_time_spent(0.0f), time_spent_in_trial(0.0f),
      start_trial(0.0f), start_global(0.0f), _end_trial(false),
      _current_trial("_current_trial", _sc), _current_iteration("_current_iteration", _sc),
      _current_best_solution("_current_best_solution", _sc),
      _current_best_cost("_current_best_cost", _sc),
      _current_worst_cost("_current_worst_cost", _sc),
      _current_average_cost("_current_average_cost", _sc),
      _current_standard_deviation("_current_standard_deviation", _sc),
      _current_time_spent("_current_time_spent", _sc), _best_solution_trial("_best_sol_trial", _sc),
      _best_cost_trial("_best_cost_trial", _sc), _worst_cost_trial("_worst_cost_trial", _sc),
      _iteration_best_found_in_trial("_iteration_best_found_in_trial", _sc),
      _time_best_found_trial("_time_best_found_trial", _sc),
      _time_spent_trial("_time_spent_trial", _sc), _trial_best_found("_trial_best_found", _sc),
      _iteration_best_found("_iteration_best_found", _sc),
      _global_best_solution("_global_best_solution", _sc),
      _global_best_cost("_global_best_cost", _sc), _global_worst_cost("_global_worst_cost", _sc),
      _time_best_found("_time_best_found", _sc),
      _crossover_probability("_crossover_probability", _sc),
      _mutation_probability("_mutation_probability", _sc), _user_op_probability(),
      _migration_rate("_migration_rate", _sc), _migration_size("_migration_size", _sc),
      _migration_selection_1("_migration_selection_1", _sc),
      _migration_selection_2("_migration_selection_2", _sc),
      _migration_selection_conf_1("_migration_selection_conf_1", _sc),
      _migration_selection_conf_2("_migration_selection_conf_2", _sc),
      _select_parents("_select_parents", _sc), _select_offsprings("_select_offsprings", _sc),
      _parameter_select_parents("_parameter_select_parents", _sc),
      _parameter_select_offsprings("_parameter_select_offsprings", _sc),
      _display_state("_display_state", _sc), _control(nullptr), _feasible_trial(pbm),
      _feasible_global(pbm) {
    const float* zeros = no_probabilities;

    // Trial 0 means that none has started; begin_trial_figures moves to 1 before anything is
    // recorded.
    current_trial(0);
    current_iteration(0);
    current_best_solution(best_solution);
    current_best_cost(best_cost);
    current_worst_cost(worst_cost);
    current_average_cost(0.0);
    current_standard_deviation(0.0);
    current_time_spent(0.0f);
    best_solution_trial(best_solution);
    best_cost_trial(best_cost);
    worst_cost_trial(worst_cost);
    iteration_best_found_in_trial(0);
    time_best_found_trial(0.0f);
    time_spent_trial(0.0f);
    trial_best_found(0);
    iteration_best_found(0);
    global_best_solution(best_solution);
    global_best_cost(best_cost);
    global_worst_cost(worst_cost);
    time_best_found(0.0f);
    crossover_probability(zeros);
    mutation_probability(zeros);

    // The settings hold zeros until RefreshCfgState mirrors the configured values.
    migration_rate(0);
    migration_size(0);
    migration_selection_1(0);
    migration_selection_2(0);
    migration_selection_conf_1(0);
    migration_selection_conf_2(0);
    select_parents(0);
    select_offsprings(0);
    parameter_select_parents(0);
    parameter_select_offsprings(0);
    display_state(setup.display_state() ? 1 : 0);
    // This comes last because it looks names up in _sc and creates variables only for those not
    // found there.
    register_user_op_probabilities();
}

// The center only refers to the variables; unlink them before they go.
Solver::~Solver() { _sc.removeAll(); }

int Solver::pid() const { return 0; }

Statistics& Solver::statistics() { return _stat; }
UserStatistics& Solver::userstatistics() { return _userstat; }
Population& Solver::population() { return current_population; }
const SetUpParams& Solver::setup() const { return params; }
const Problem& Solver::pbm() const { return problem; }
StateCenter* Solver::GetState() { return &_sc; }

bool Solver::end_trial() const { return _end_trial; }
void Solver::end_trial(bool et) { _end_trial = et; }

void Solver::control(Run_Control* control) { _control = control; }

// The loop counts through the state variable that begin_trial_figures raises: with 3 independent
// runs it plays trials 1, 2 and 3. Calling it again then plays nothing, since the counter is not
// reset here.
void Solver::run() {
    while (current_trial() < params.independent_runs())
        run(params.nb_evolution_steps());
}

void Solver::run(uint32 nb_generations) {
    arm_deadline();
    StartUp();
    play_trial(nb_generations);
    // Cleared so that this trial's deadline cannot cut short whatever runs next.
    disarm_deadline();
}

void Solver::run(const Population& pop, uint32 nb_generations) {
    arm_deadline();
    StartUp(pop);
    play_trial(nb_generations);
    disarm_deadline();
}

// The settings are checked before a population is built from them. The overload taking a
// population checks them again, as it can also be called directly.
void Solver::StartUp() {
    params.check_runnable();
    Population pop(problem, params);
    pop.initialize();
    StartUp(pop);
}

// With a rule the clock is not touched, so the draws depend on the rule alone.
void Solver::seed(const Seed_Rule& rule) {
    if (rule) {
        rule(pid());
        return;
    }
    // One value feeds both generators. The call is virtual, so a distributed solver can give each
    // process its own value.
    const long clock = clock_seed();
    srand48(clock);
    srand(static_cast<unsigned int>(clock));
}

long Solver::clock_seed() const { return static_cast<long>(time(nullptr)); }

void Solver::begin_trial_figures() {
    start_trial = _used_time();
    // The total so far becomes the base to which measure_trial_time adds this trial's time.
    start_global = total_time_spent;

    current_trial(current_trial() + 1);
    current_iteration(0);

    time_spent_in_trial = 0.0f;

    // Back to the infinities, so the first finite figures of the new trial are recorded whatever
    // earlier trials reached.
    best_cost_trial(-problem.direction() * infinity());
    worst_cost_trial(-1 * best_cost_trial());
    best_solution_trial(Solution(problem));
    time_best_found_trial(0.0f);
    _feasible_trial.clear();
    if (_control != nullptr)
        _control->forget_end();
}

void Solver::begin_population(const Population& pop) {
    current_population = pop;
    // The costs must exist before the figures are taken from them.
    current_population.evaluate_parents();

    take_population_figures();

    RefreshState();
    RefreshCfgState();
    note_feasible_parents();
}

// Fills only the plain members; the accessors show the new figures after the next RefreshState.
void Solver::take_population_figures() {
    best_cost = current_population.best_cost();
    best_solution = current_population.best_solution();
    worst_cost = current_population.worst_cost();
    average_cost = current_population.average_cost();
    standard_deviation = current_population.standard_deviation();
}

// The total is rebuilt from its base, not accumulated, so repeated calls do not count time twice:
// with 30 before the trial and 12 in it, the total is 42.
void Solver::measure_trial_time() {
    time_spent_in_trial = _used_time(start_trial);
    total_time_spent = time_spent_in_trial + start_global;
}

void Solver::note_feasible_parents() {
    if (_control == nullptr)
        return;
    const Direction d = problem.direction();
    const unsigned int size = static_cast<unsigned int>(current_population.parents().size());
    for (unsigned int i = 0; i < size; i++) {
        const double fitness = current_population.fitness(i);
        // The cost is compared first, so feasibility is tested only for parents that would improve
        // the record. The record tightens during the loop, which raises the bar for later parents.
        if (!_feasible_trial.improved_by(fitness, d))
            continue;
        const Solution& sol = current_population.solution(i);
        if (!sol.feasible())
            continue;
        _feasible_trial.offer(sol, fitness, current_trial(), current_iteration(),
                              time_spent_in_trial, pid(), d);
        // The run's record is offered the trial's updated record, so it receives the same trial,
        // iteration and time.
        _feasible_global.offer(_feasible_trial, d);
    }
}

// The control's own reason comes first; the deadline is consulted only when that says the trial is
// still running. The reason is noted before true is returned.
bool Solver::cut_short() const {
    if (_control == nullptr)
        return false;
    Trial_End end = _control->end_reason(_used_time(start_trial), _feasible_trial,
                                         current_iteration(), problem.direction());
    // The deadline is armed before the trial's clock starts, so it may pass first.
    if (end == Trial_End::running && deadline_passed())
        end = Trial_End::time_limit;
    if (end == Trial_End::running)
        return false;
    _control->note_end(end);
    return true;
}

// A limit of zero or less arms nothing.
void Solver::arm_deadline() const {
    if (_control != nullptr && _control->time_limit() > 0.0)
        set_deadline(_control->time_limit());
}

void Solver::disarm_deadline() const { clear_deadline(); }

void Solver::report_progress(int island, uint32 generation) const {
    if (_control != nullptr && _control->observer() != nullptr)
        _control->observer()->reported(*this, island, generation);
}

} // namespace Varlo
