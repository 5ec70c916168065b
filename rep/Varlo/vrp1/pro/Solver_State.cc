/*
 * Stores each figure as raw bytes in a named variable and rebuilds it on reading, so the same
 * names serve this solver and whoever else reads the state center. RefreshState carries the plain
 * members into the variables and UpdateFromState carries them back; both end in KeepHistory, which
 * updates the trial and run records. KeepHistory takes the trial and iteration numbers from the
 * variables, so those must be set before a refresh. RefreshCfgState and UpdateFromCfgState do the
 * same two-way copy for operator and selection settings. The stop condition and the printed block
 * work on stored values, not on the members.
 */
#include "pro/Solver.hh"

#include <cstring>
#include <memory>
#include <sstream>

#include "Quorra/check.hh"
#include "Quorra/output.hh"
#include "pro/Direction.hh"
#include "pro/Operator_Pool.hh"
#include "req/Intra_Operator.hh"
#include "req/Problem.hh"
#include "req/StopCondition_1.hh"

// The solver's state store: its state variables, their accessors, the
// trial and run records (KeepHistory), the settings' mirror, the figures
// the stop condition and the summary read, and the printed state block.

namespace Varlo {

namespace {

// The stored widths of the figures; the state variables are read by other
// processes and agents that expect exactly these.
static_assert(sizeof(unsigned int) == 4, "counters are stored in 4 bytes");
static_assert(sizeof(uint32) == 4, "counters are stored in 4 bytes");
// Times go through store and load with their own size, so a wider type would silently change the
// stored layout.
static_assert(sizeof(microseconds) == 4, "times are stored in 4 bytes");
static_assert(sizeof(double) == 8, "costs are stored in 8 bytes");

// Must match the length of the arrays that callers pass in and of those the getters hand out.
const unsigned long nb_probabilities = 5;

// Reads a value that was zeroed first: a variable holding fewer bytes leaves
// the rest zero, one holding more is cut to the destination.
template <class T> T load(const State_Vble& v) {
    T value{};
    unsigned long nitems, length;
    // The item count and item length come back as well but are not needed: the destination size
    // already bounds the copy.
    v.get_contents(reinterpret_cast<char*>(&value), sizeof value, nitems, length);
    return value;
}

// The width stored is that of T, which each setter's parameter type fixes: current_trial(0) stores
// 4 bytes because its parameter is an unsigned int. T must be a plain value whose bytes can be
// copied.
template <class T> void store(State_Vble& v, const T value) {
    v.set_contents(reinterpret_cast<const char*>(&value), 1, sizeof value);
}

// This overload is preferred to the template for a Solution, so the serialised form is stored and
// not the object's own memory, whose pointers would mean nothing to another reader.
void store(State_Vble& v, const Solution& sol) { v.set_contents(sol.to_String(), 1, sol.size()); }

// A solution of pbm rebuilt from at most size() stored bytes; a shorter
// variable leaves the rest of the new solution's own tour in place.
Solution load_solution(const Problem& pbm, const State_Vble& v) {
    Solution sol(pbm);
    const unsigned int bytes = sol.size();
    // At least one byte is allocated, even when the solution's size is 0.
    std::unique_ptr<char[]> buffer(new char[bytes > 0 ? bytes : 1]);
    // The buffer starts as a complete solution, so whatever the variable does not overwrite is
    // still valid content.
    std::memcpy(buffer.get(), sol.to_String(), bytes);
    unsigned long nitems, length;
    v.get_contents(buffer.get(), bytes, nitems, length);
    sol.to_Solution(buffer.get());
    return sol;
}

// The array is zeroed before the read, so a variable holding only 3 floats gives those 3 followed
// by two zeros. A new array is made on each call.
float* load_probabilities(const State_Vble& v) {
    float* probability = new float[nb_probabilities]();
    unsigned long nitems, length;
    v.get_contents(reinterpret_cast<char*>(probability), nb_probabilities * sizeof(float), nitems,
                   length);
    return probability;
}

// Reads exactly 5 floats, 20 bytes in all with 4-byte floats, so the caller's array must be at
// least that long.
void store_probabilities(State_Vble& v, const float* probability) {
    v.set_contents(reinterpret_cast<const char*>(probability), nb_probabilities, sizeof(float));
}

} // namespace

// The family's state variables that no member above holds, after all the
// others, in the family's order.
void Solver::register_user_op_probabilities() {
    const float zeros[nb_probabilities] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    const unsigned int known = intra_operator_count();
    for (unsigned int number = 0; number < known; number++) {
        const char* name = intra_operator_state_name(number);
        // A name already in the center is skipped, whether a member holds it or an earlier pass of
        // this loop added it. The index of a user operator variable is therefore not the
        // operator's number: if numbers 0 and 1 are already held, number 2 gets index 0.
        if (_sc.find(name) != nullptr)
            continue;
        // Allocated one by one, so that the address known to the center stays the same when the
        // vector grows.
        _user_op_probability.emplace_back(new State_Vble(name));
        // Built from a name alone, the variable has to be added to the center here, unlike the
        // members, which receive _sc in their constructors.
        _sc.add(*_user_op_probability.back());
        store_probabilities(*_user_op_probability.back(), zeros);
    }
}

// Being const, it serves getters and setters alike; constness of the solver does not extend to
// what the pointers refer to.
State_Vble& Solver::user_op_variable(const int index) const {
    // Negative indexes are rejected before the cast below, which would turn them into huge ones.
    QUORRA_CHECK("Varlo.pro",
                 index >= 0 && index < static_cast<int>(_user_op_probability.size()));
    return *_user_op_probability[static_cast<std::size_t>(index)];
}

// ---- bookkeeping getters ----

unsigned int Solver::current_trial() const { return load<unsigned int>(_current_trial); }
uint32 Solver::current_iteration() const { return load<uint32>(_current_iteration); }
// Each call builds a new Solution from the stored bytes, so a caller needing it repeatedly should
// keep the result.
Solution Solver::current_best_solution() const {
    return load_solution(problem, _current_best_solution);
}
double Solver::current_best_cost() const { return load<double>(_current_best_cost); }
double Solver::current_worst_cost() const { return load<double>(_current_worst_cost); }
double Solver::current_average_cost() const { return load<double>(_current_average_cost); }
double Solver::current_standard_deviation() const {
    return load<double>(_current_standard_deviation);
}
// The run's total over its trials, whereas time_spent_trial covers the current trial alone.
microseconds Solver::current_time_spent() const { return load<microseconds>(_current_time_spent); }
Solution Solver::best_solution_trial() const {
    return load_solution(problem, _best_solution_trial);
}
double Solver::best_cost_trial() const { return load<double>(_best_cost_trial); }
double Solver::worst_cost_trial() const { return load<double>(_worst_cost_trial); }
unsigned int Solver::iteration_best_found_in_trial() const {
    return load<unsigned int>(_iteration_best_found_in_trial);
}
microseconds Solver::time_best_found_trial() const {
    return load<microseconds>(_time_best_found_trial);
}
microseconds Solver::time_spent_trial() const { return load<microseconds>(_time_spent_trial); }
// 0 until a best is recorded, since trials are numbered from 1.
unsigned int Solver::trial_best_found() const { return load<unsigned int>(_trial_best_found); }
unsigned int Solver::iteration_best_found() const {
    return load<unsigned int>(_iteration_best_found);
}
Solution Solver::global_best_solution() const {
    return load_solution(problem, _global_best_solution);
}
// Stays at the constructor's infinity until KeepHistory records a first best.
double Solver::global_best_cost() const { return load<double>(_global_best_cost); }
double Solver::global_worst_cost() const { return load<double>(_global_worst_cost); }
// Measured from the start of the trial that found the best, not from the start of the run, because
// KeepHistory stores the time within the trial.
microseconds Solver::time_best_found() const { return load<microseconds>(_time_best_found); }

// One byte, as the configuration's own mirror (SetUpParams::RefreshState) stores it.
int Solver::display_state() const { return load<unsigned char>(_display_state) != 0 ? 1 : 0; }

// ---- settings getters ----

float* Solver::crossover_probability() const { return load_probabilities(_crossover_probability); }
float* Solver::mutation_probability() const { return load_probabilities(_mutation_probability); }
// The index counts the variables made by register_user_op_probabilities, and one out of range
// aborts.
float* Solver::user_op_probability(const int index) const {
    return load_probabilities(user_op_variable(index));
}
unsigned int Solver::migration_rate() const { return load<unsigned int>(_migration_rate); }
unsigned int Solver::migration_size() const { return load<unsigned int>(_migration_size); }
unsigned int Solver::migration_selection_1() const {
    return load<unsigned int>(_migration_selection_1);
}
unsigned int Solver::migration_selection_2() const {
    return load<unsigned int>(_migration_selection_2);
}
unsigned int Solver::migration_selection_conf_1() const {
    return load<unsigned int>(_migration_selection_conf_1);
}
unsigned int Solver::migration_selection_conf_2() const {
    return load<unsigned int>(_migration_selection_conf_2);
}
unsigned int Solver::select_parents() const { return load<unsigned int>(_select_parents); }
// Reads the variable written by select_offsprings(value).
unsigned int Solver::select_offprings() const { return load<unsigned int>(_select_offsprings); }
unsigned int Solver::parameter_select_parents() const {
    return load<unsigned int>(_parameter_select_parents);
}
unsigned int Solver::parameter_select_offsprings() const {
    return load<unsigned int>(_parameter_select_offsprings);
}

// ---- bookkeeping setters ----

void Solver::current_trial(const unsigned int value) { store(_current_trial, value); }
void Solver::current_iteration(const uint32 value) { store(_current_iteration, value); }
void Solver::current_best_solution(const Solution& sol) { store(_current_best_solution, sol); }
void Solver::current_best_cost(const double value) { store(_current_best_cost, value); }
void Solver::current_worst_cost(const double value) { store(_current_worst_cost, value); }
void Solver::current_average_cost(const double value) { store(_current_average_cost, value); }
void Solver::current_standard_deviation(const double value) {
    store(_current_standard_deviation, value);
}
void Solver::current_time_spent(const microseconds value) { store(_current_time_spent, value); }
void Solver::best_solution_trial(const Solution& sol) { store(_best_solution_trial, sol); }
void Solver::best_cost_trial(const double value) { store(_best_cost_trial, value); }
void Solver::worst_cost_trial(const double value) { store(_worst_cost_trial, value); }
void Solver::iteration_best_found_in_trial(const unsigned int value) {
    store(_iteration_best_found_in_trial, value);
}
void Solver::time_best_found_trial(const microseconds value) {
    store(_time_best_found_trial, value);
}
void Solver::time_spent_trial(const microseconds value) { store(_time_spent_trial, value); }
void Solver::trial_best_found(const unsigned int value) { store(_trial_best_found, value); }
void Solver::iteration_best_found(const unsigned int value) { store(_iteration_best_found, value); }
void Solver::global_best_solution(const Solution& sol) { store(_global_best_solution, sol); }
void Solver::global_best_cost(const double value) { store(_global_best_cost, value); }
void Solver::global_worst_cost(const double value) { store(_global_worst_cost, value); }
void Solver::time_best_found(const microseconds value) { store(_time_best_found, value); }
// Any nonzero value is stored as 1, so setting 5 reads back as 1. The cast keeps the variable one
// byte wide, the width the getter loads.
void Solver::display_state(const int value) {
    store(_display_state, static_cast<unsigned char>(value != 0 ? 1 : 0));
}

// ---- settings setters ----

void Solver::crossover_probability(const float* probability) {
    store_probabilities(_crossover_probability, probability);
}
void Solver::mutation_probability(const float* probability) {
    store_probabilities(_mutation_probability, probability);
}
// Overwrites all 5 values of the variable; a single one cannot be set alone.
void Solver::user_op_probability(const int index, const float* probability) {
    store_probabilities(user_op_variable(index), probability);
}
void Solver::migration_rate(const unsigned int rate) { store(_migration_rate, rate); }
void Solver::migration_size(const unsigned int size) { store(_migration_size, size); }
void Solver::migration_selection_1(const unsigned int selection_1) {
    store(_migration_selection_1, selection_1);
}
void Solver::migration_selection_2(const unsigned int selection_2) {
    store(_migration_selection_2, selection_2);
}
void Solver::migration_selection_conf_1(const unsigned int selection_conf_1) {
    store(_migration_selection_conf_1, selection_conf_1);
}
void Solver::migration_selection_conf_2(const unsigned int selection_conf_2) {
    store(_migration_selection_conf_2, selection_conf_2);
}
void Solver::select_parents(const unsigned int selection) { store(_select_parents, selection); }
void Solver::select_offsprings(const unsigned int selection) {
    store(_select_offsprings, selection);
}
void Solver::parameter_select_parents(const unsigned int value) {
    store(_parameter_select_parents, value);
}
void Solver::parameter_select_offsprings(const unsigned int value) {
    store(_parameter_select_offsprings, value);
}

// ---- state refresh ----

void Solver::RefreshState() {
    // These variables are overwritten on every refresh, while the trial and run records change
    // only through KeepHistory.
    current_best_solution(best_solution);
    current_best_cost(best_cost);
    current_worst_cost(worst_cost);
    current_average_cost(average_cost);
    current_standard_deviation(standard_deviation);
    // Two clocks are stored: the run's total here and the trial's own time on the next line. The
    // records use the second.
    current_time_spent(total_time_spent);
    time_spent_trial(time_spent_in_trial);
    KeepHistory(best_solution, best_cost, worst_cost, time_spent_in_trial);
}

// The reverse of RefreshState, for when the variables were changed from outside the members. The
// records are then compared with the loaded figures, so a better best placed in the state also
// reaches the trial and run records.
void Solver::UpdateFromState() {
    best_solution = current_best_solution();
    best_cost = current_best_cost();
    worst_cost = current_worst_cost();
    average_cost = current_average_cost();
    standard_deviation = current_standard_deviation();
    total_time_spent = current_time_spent();
    time_spent_in_trial = time_spent_trial();
    KeepHistory(best_solution, best_cost, worst_cost, time_spent_in_trial);
}

// Each operator writes its own settings into the center under its own names, then the
// configuration writes the rest. Nothing is computed from them here.
void Solver::RefreshCfgState() {
    Operator_Pool& pool = params.pool();
    const int nb_intra = pool.intra_operators().size();
    for (int i = 0; i < nb_intra; i++)
        pool.intra_operator(static_cast<unsigned int>(i)).RefreshState(_sc);
    const int nb_inter = pool.inter_operators().size();
    for (int i = 0; i < nb_inter; i++)
        pool.inter_operator(static_cast<unsigned int>(i)).RefreshState(_sc);
    // The selection fields and the one-byte display flag.
    params.RefreshState(_sc);
}

// Although params is a const reference, the operators reached through its pool are changed, so
// everything sharing that pool sees the new settings.
void Solver::UpdateFromCfgState() {
    Operator_Pool& pool = params.pool();
    const int nb_intra = pool.intra_operators().size();
    for (int i = 0; i < nb_intra; i++)
        pool.intra_operator(static_cast<unsigned int>(i)).UpdateFromState(_sc);
    const int nb_inter = pool.inter_operators().size();
    for (int i = 0; i < nb_inter; i++)
        pool.inter_operator(static_cast<unsigned int>(i)).UpdateFromState(_sc);
    params.UpdateFromState(_sc);
}

// A global best is only ever recorded together with a trial best, and a
// global worst together with a trial worst. On equal cost the earlier moment
// of the trial wins.
void Solver::KeepHistory(const Solution& best_sol, const double best, const double worst,
                         const microseconds time_in_trial) {
    const Direction d = problem.direction();
    // The old records are all read before any is written, so the four comparisons below see the
    // same earlier state.
    const double best_trial = best_cost_trial();
    const double worst_trial = worst_cost_trial();
    const double best_global = global_best_cost();
    const double worst_global = global_worst_cost();
    const microseconds time_trial = time_best_found_trial();
    const microseconds time_global = time_best_found();

    // Equality alone must not count as an improvement when the direction is not a known one.
    const bool known = known_direction(d);
    // On equal cost the time must be strictly earlier: a best of 100 found at time 8 gives way to
    // 100 found at 5, but not to 100 at 8 or 9. Passing the same figures again thus does not win
    // by the tie rule.
    const bool betterT =
        better(d, best, best_trial) || (known && best == best_trial && time_trial > time_in_trial);
    // The arguments are swapped on purpose: a new worst counts when the recorded one is better
    // than it. The reset value is the infinity that is better than any finite cost, so the first
    // finite worst is recorded.
    const bool worseT = better(d, worst_trial, worst);
    // Ties between trials compare times within each trial. If trial 1 reached 100 at time 8 and
    // trial 2 reaches 100 at time 5, the global record moves to trial 2, although that came later
    // in the run.
    const bool betterG = better(d, best, best_global) ||
                         (known && best == best_global && time_global > time_in_trial);
    const bool worseG = better(d, worst_global, worst);

    if (betterT) {
        best_solution_trial(best_sol);
        best_cost_trial(best);
        time_best_found_trial(time_in_trial);
        // Taken from the state variable, so the iteration counter must already be that of the
        // figures passed in.
        iteration_best_found_in_trial(current_iteration());
        // Nested, so a figure that beats the run's best but not the trial's leaves both records as
        // they are.
        if (betterG) {
            global_best_solution(best_sol);
            global_best_cost(best);
            time_best_found(time_in_trial);
            trial_best_found(current_trial());
            iteration_best_found(current_iteration());
        }
    }
    if (worseT) {
        // Only the cost is kept for the worst; no solution, time or iteration goes with it.
        worst_cost_trial(worst);
        if (worseG)
            global_worst_cost(worst);
    }
}

// Gathers a snapshot by value, so the stop condition and the summary need no access to the solver.
// The records come from the state variables and are as fresh as the last refresh.
Trial_Figures Solver::trial_figures() const {
    Trial_Figures t;
    t.pid = pid();
    // The plain member, which has no state variable behind it.
    t.end_trial = _end_trial;
    t.current_trial = current_trial();
    t.current_iteration = current_iteration();
    // The configured number of generations, which may differ from the count passed to run.
    t.nb_evolution_steps = params.nb_evolution_steps();
    t.best_cost_trial = best_cost_trial();
    t.worst_cost_trial = worst_cost_trial();
    t.iteration_best_found_in_trial = iteration_best_found_in_trial();
    t.time_best_found_trial = time_best_found_trial();
    t.time_spent_trial = time_spent_trial();
    return t;
}

// Uses the overload that takes figures, as do the two functions below, so all three give the same
// answer for the same state.
bool Solver::best_known_reached() const { return terminateQ(problem, trial_figures()); }

// The settings parameter is unnamed because the decision rests on the problem and the figures
// alone.
bool terminateQ(const Problem& pbm, const Solver& solver, const SetUpParams&) {
    return terminateQ(pbm, solver.trial_figures());
}

bool StopCondition::EvaluateCondition(const Problem& pbm, const Solver& solver,
                                      const SetUpParams&) {
    return EvaluateCondition(pbm, solver.trial_figures());
}

// In one write, so that no other process's output can land inside the block.
void Solver::show_state() const { write_whole(state_block()); }

// Reads through the accessors, so it shows what was last stored and not members changed since. The
// solutions themselves are left out.
std::string Solver::state_block() const {
    std::ostringstream os;
    // The stream keeps its default precision of six significant digits, so a cost of 1234567
    // appears as 1.23457e+06, and a record not yet set appears as an infinity.
    os << "\n"
       << " Current State ---------------------------------------------\n"
       << "\n"
       << "Current trial: " << current_trial() << "\n"
       << "Current iteration: " << current_iteration() << "\n"
       << "Current best cost: " << current_best_cost() << "\n"
       << "Current worst cost: " << current_worst_cost() << "\n"
       << "Current Average cost: " << current_average_cost() << "\n"
       << "Current Standard Deviation: " << current_standard_deviation() << "\n"
       << "\n"
       << "Trial: \n"
       << "Best cost trial: " << best_cost_trial() << "\n"
       << "Worst cost trial: " << worst_cost_trial() << "\n"
       << "Iteration best found in trial: " << iteration_best_found_in_trial() << "\n"
       << "Time best found trial: " << static_cast<double>(time_best_found_trial()) << "\n"
       << "Time spent in trial: " << static_cast<double>(time_spent_trial()) << "\n"
       << "\n"
       << "Global: \n"
       << "Global best cost: " << global_best_cost() << "\n"
       << "Global worst cost: " << global_worst_cost() << "\n"
       << "Trial best found: " << trial_best_found() << "\n"
       << "Iteration best found: " << iteration_best_found() << "\n"
       << "Time best found: " << static_cast<double>(time_best_found()) << "\n"
       << "\n"
       << "Current time spent (so far): " << static_cast<double>(current_time_spent()) << "\n";
    return os.str();
}

} // namespace Varlo
