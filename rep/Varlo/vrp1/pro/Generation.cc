#include "pro/Generation.hh"

#include "pro/Solver.hh"
#include "req/Problem.hh"

namespace Varlo {

// One generation, for the sequential solver and for an island alike.
void Solver::generation(Generation_Exchange* exchange) {
    // ---- count it
    current_iteration(current_iteration() + 1);

    // ---- evolve: mating pool, intra operators, evaluation, next parents
    if (exchange == nullptr || !exchange->evolve())
        current_population.evolution();

    // ---- a distributed run: stop orders and migrants
    if (exchange != nullptr)
        exchange->exchange(current_iteration());

    // ---- the population's figures and the trial's clock
    take_population_figures();
    measure_trial_time();

    // ---- the state variables: figures, trial and run records, settings
    RefreshState();
    RefreshCfgState();
    note_feasible_parents();

    // ---- every refresh_global_state generations: report, settings read back
    // (check_runnable() has made sure the divisor is at least 1)
    if (current_iteration() % params.refresh_global_state() == 0) {
        if (exchange != nullptr)
            exchange->report();
        UpdateFromCfgState();
    } else if (exchange != nullptr) {
        exchange->between_reports();
    }

    // ---- the per-generation and per-trial statistics
    _stat.update(*this);
    record_user_statistics();
}

// The trial's generations: the stop rules are tested before every one, the
// first one included, in this order.
void Solver::play_generations(uint32 nb_generations) {
    while (!stop_ordered() && current_iteration() < nb_generations && !best_known_reached() &&
           !cut_short())
        DoStep();
}

} // namespace Varlo
