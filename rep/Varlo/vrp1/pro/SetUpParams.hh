#ifndef VARLO_PRO_SETUPPARAMS_HH
#define VARLO_PRO_SETUPPARAMS_HH

#include <iostream>
#include <vector>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Run_Settings.hh"

namespace Varlo {

class Operator_Pool;
class Plan_Sharing;

// The run parameters, read from the skeleton configuration file. Reading also
// creates the configured intra operators in the pool and sets up every
// operator from its own line.
class SetUpParams {
private:
    // Written back from the solver's state variables (UpdateFromState): the
    // selection fields and the display flag.
    mutable Run_Settings _settings;
    Rlist<unsigned int> _intra_operators;
    Rlist<unsigned int> _inter_operators;
    Operator_Pool& _pool;
    // Lines taken so far by the General, Selections and LAN-configuration
    // sections: reading a second file continues where the first stopped.
    int _nb_param;
    int _nb_selection;
    int _nb_LAN_param;
    // The Islands section: per setting number, the values that islands
    // 1, 2, ... take in turn (empty for a setting the section leaves alone).
    std::vector<std::vector<int>> _island_values;

public:
    explicit SetUpParams(Operator_Pool& pool);
    SetUpParams(const SetUpParams&) = delete;
    SetUpParams& operator=(const SetUpParams&) = delete;
    ~SetUpParams();

    friend std::istream& operator>>(std::istream& is, SetUpParams& setup);
    friend std::ostream& operator<<(std::ostream& os, const SetUpParams& setup);

    Operator_Pool& pool() const;
    // Every setting by name.
    const Run_Settings& settings() const { return _settings; }
    Run_Settings& settings() { return _settings; }

    unsigned int independent_runs() const;
    uint32 nb_evolution_steps() const;
    unsigned int population_size() const;
    unsigned int population_additional_size() const;
    bool combine() const;
    // With the survivors selection (8) for the next generation, its
    // parameter: generations without a better feasible plan before the
    // population starts again; 0 for never.
    unsigned int restart_generations() const;
    bool display_state() const;
    uint32 refresh_global_state() const;
    bool synchronized() const;
    unsigned int check_asynchronous() const;
    unsigned int select_parents() const;
    unsigned int select_offsprings() const;
    unsigned int parameter_select_parents() const;
    unsigned int parameter_select_offsprings() const;

    void independent_runs(const unsigned int val);
    void nb_evolution_steps(const uint32 val);
    void population_size(const unsigned int val);
    void population_additional_size(const unsigned int val);
    void combine(const bool val);
    void display_state(const bool val);
    void refresh_global_state(const uint32 val);
    void synchronized(const bool val);
    void check_asynchronous(const unsigned int val);
    void select_parents(const unsigned int val);
    void select_offsprings(const unsigned int val);
    void parameter_select_parents(const unsigned int val);
    void parameter_select_offsprings(const unsigned int val);

    unsigned int intra_operator_index(const unsigned int index) const;
    unsigned int intra_operators_size() const;
    unsigned int inter_operator_index(const unsigned int index) const;
    unsigned int inter_operators_size() const;
    // The configured plan sharing (inter operator 1), or null.
    const Plan_Sharing* plan_sharing() const;

    // Fatal configuration error unless the population size, the offspring
    // size and refresh_global_state are at least 1: a run cannot start without.
    void check_runnable() const;

    // The Islands section's lines ("<setting> <v1> <v2> ..."; the numbers of
    // Island_Setting) applied to process `rank`: island r takes the value at
    // (r - 1) modulo the line's count, process 0 the first. Without the
    // section, nothing changes. A value its setting refuses is a fatal
    // configuration error.
    void for_island(int rank);
    bool islands_differ() const { return !_island_values.empty(); }
    // The values of setting `setting` as the section gave them.
    const std::vector<int>& island_values(int setting) const;

    void RefreshState(const StateCenter& _sc) const;
    void UpdateFromState(const StateCenter& _sc) const;
};

} // namespace Varlo

#endif
