#ifndef VARLO_PRO_RUN_SETTINGS_HH
#define VARLO_PRO_RUN_SETTINGS_HH

#include "Varlostructures.hh"
#include "pro/Tuning.hh"

namespace Varlo {

// The settings of a run by name, with their defaults. The configuration
// reader (SetUpParams) fills them from the file's positional lines: the k-th
// number of a section sets the field of its row in the reader's tables.
// The tuning figures at the end have no line of their own; a caller that
// wants others sets them before the populations are built.
struct Run_Settings {
    // General, in the file's order.
    unsigned int independent_runs = 0;           // trials of a run
    uint32 nb_evolution_steps = 0;               // generations of a trial
    unsigned int population_size = 0;            // parents, P
    unsigned int population_additional_size = 0; // offspring per generation, A
    bool combine = true;        // next parents from parents and offspring (or offspring alone)
    bool display_state = false; // the solver prints its state block

    // Selections: the mating pool's, then the next generation's.
    unsigned int select_parents = 0;
    unsigned int parameter_select_parents = 0;
    unsigned int select_offsprings = 0;
    unsigned int parameter_select_offsprings = 0;

    // LAN-configuration, in the file's order.
    uint32 refresh_global_state = 1;     // generations between an island's reports
    bool synchronized = false;           // synchronous exchanges between islands
    unsigned int check_asynchronous = 1; // generations between asynchronous receptions

    // Tuning without a line: the adaptive penalty weights, and the diversity
    // part of the biased fitness (selections 7 and 8).
    Penalty_Tuning penalty_tuning;
    Diversity_Tuning diversity_tuning;
};

} // namespace Varlo

#endif
