#include "pro/Solver_Seq.hh"

#include <cstdlib>
#include <ctime>

#include "req/Problem.hh"
#include "req/Solution.hh"
#include "req/StopCondition_1.hh"

namespace Varlo {

// Seeded once, so the trials of a run follow one random sequence.
Solver_Seq::Solver_Seq(const Problem& pbm, const SetUpParams& setup) : Solver(pbm, setup) {
    const time_t seed = time(nullptr);
    srand48(static_cast<long>(seed));
    srand(static_cast<unsigned int>(seed));
    _end_trial = true;
}

Solver_Seq::~Solver_Seq() {}

void Solver_Seq::run() {
    while (current_trial() < params.independent_runs())
        run(params.nb_evolution_steps());
}

// The stop rules are tested before every generation, the first one included.
void Solver_Seq::run(uint32 nb_generations) {
    arm_deadline();
    StartUp();
    play_trial(nb_generations);
}

void Solver_Seq::run(const Population& pop, uint32 nb_generations) {
    arm_deadline();
    StartUp(pop);
    play_trial(nb_generations);
}

void Solver_Seq::play_trial(uint32 nb_generations) {
    while (current_iteration() < nb_generations && !terminateQ(problem, *this, params) &&
           !cut_short())
        DoStep();
    disarm_deadline();
}

// A trial cannot start with an empty population or a refresh interval of 0
// (DoStep divides by it); both are fatal configuration errors.
void Solver_Seq::StartUp() {
    params.check_runnable();
    Population pop(problem, params);
    pop.initialize();
    StartUp(pop);
}

void Solver_Seq::StartUp(const Population& pop) {
    params.check_runnable();
    start_trial = _used_time();
    start_global = total_time_spent;

    current_trial(current_trial() + 1);
    current_iteration(0);

    time_spent_in_trial = 0.0f;

    // Any finite best beats the reset trial best, so RefreshState below
    // records the trial's first figures at iteration 0.
    best_cost_trial(-problem.direction() * infinity());
    worst_cost_trial(-1 * best_cost_trial());
    best_solution_trial(Solution(problem));
    time_best_found_trial(0.0f);
    _feasible_trial.clear();

    current_population = pop;
    current_population.evaluate_parents();

    take_population_figures();

    RefreshState();
    RefreshCfgState();
    note_feasible_parents();

    _stat.update(*this);
    _userstat.update(*this);
    report_progress(0, 0);

    if (display_state())
        show_state();
}

void Solver_Seq::DoStep() {
    current_iteration(current_iteration() + 1);

    current_population.evolution();

    take_population_figures();

    measure_trial_time();

    RefreshState();
    RefreshCfgState();
    note_feasible_parents();

    // check_runnable() has made sure the divisor is at least 1.
    if (current_iteration() % params.refresh_global_state() == 0)
        UpdateFromCfgState();

    _stat.update(*this);
    _userstat.update(*this);
    report_progress(0, current_iteration());

    if (display_state())
        show_state();
}

} // namespace Varlo
