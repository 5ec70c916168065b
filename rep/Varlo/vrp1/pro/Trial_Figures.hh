#ifndef VARLO_PRO_TRIAL_FIGURES_HH
#define VARLO_PRO_TRIAL_FIGURES_HH

#include "Varlostructures.hh"

namespace Varlo {

// The figures of a trial as a solver holds them after a step, in one plain
// value: what the stop condition and the per-trial summary read
// (Solver::trial_figures()), so that neither needs the solver itself.
struct Trial_Figures {
    int pid = 0;            // the process; only process 0 records rows
    bool end_trial = false; // the trial has ended (process 0 of a distributed run)
    unsigned int current_trial = 0;
    uint32 current_iteration = 0;
    uint32 nb_evolution_steps = 0; // the configured generations of a trial
    double best_cost_trial = 0.0;
    double worst_cost_trial = 0.0;
    unsigned int iteration_best_found_in_trial = 0;
    microseconds time_best_found_trial = 0.0f;
    microseconds time_spent_trial = 0.0f;
};

} // namespace Varlo

#endif
