/*
 * Runs one island's generations over sets of solutions that are allocated once and then
 * overwritten. A generation copies chosen parents into the offspring, lets the policy run the
 * operators on them, ranks the results and selects the next parents. The steps communicate through
 * _fitness_values, which describes the parents between generations and the candidates during the
 * final selection, so each selection needs the evaluation that precedes it. The policy's rank
 * fills that table, while the best, worst and average figures come from the plain fitness.
 * Migrants enter between generations, through interchange() or admit().
 */
#include "pro/Population.hh"

#include <algorithm>
#include <cmath>

#include "Quorra/deadline.hh"
#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/output.hh"
#include "Quorra/random.hh"
#include "pro/Direction.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Selection_Biased.hh"
#include "pro/SetUpParams.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

// Gives the table `size` entries, reusing its storage when the size is
// unchanged so that a generation allocates nothing in the steady state.
void size_table(Rarray<individual>& table, int size) {
    // Entries kept from an earlier use still hold old values, so callers must fill every one.
    if (table.size() == size)
        return;
    Rarray<individual> fresh(size);
    table = fresh;
}

const char* const dashes63 = "---------------------------------------------------------------";

// Refuses, with message 7, sizes whose 2P + A solutions and fitness table
// cannot be had: with overcommitted memory every single request would succeed
// and the system would kill the process part way through. What cannot be had
// even so ends with message 7 at the allocation that fails.
long double population_bytes(const Problem& pbm, const SetUpParams& setup) {
    // Long double keeps the sums from wrapping as 32-bit sizes would: 3000000000 parents doubled
    // are 6000000000.
    const long double parents = setup.population_size();
    const long double offspring = setup.population_additional_size();
    // Each solution is three blocks of the allocator, each with its overhead:
    // itself, its tour and, once evaluated, a copy of the tour with its fitness.
    const long double block_overhead = 2 * sizeof(void*);
    // The factor 2.0 counts the tour and its evaluated copy; a temporary solution is built just to
    // ask for its size. With 8-byte pointers the three blocks add 48 bytes of overhead.
    const long double each =
        sizeof(Solution*) + sizeof(Solution) + 2.0L * Solution(pbm).size() + 3 * block_overhead;
    // Parents count twice because of the spare set that select_offsprings() fills. With 100
    // parents and 50 offspring this is 250 solutions and 150 table entries.
    return (2 * parents + offspring) * each + (parents + offspring) * sizeof(individual);
}

// Called from the initializer of _parents, so that the memory check comes before that array is
// allocated.
unsigned int fitting_population_size(const Problem& pbm, const SetUpParams& setup) {
    require_memory(population_bytes(pbm, setup));
    return setup.population_size();
}

// The policy is given the addresses of operators that the pool owns, in their configured order.
Search_Policy* policy_of(const Problem& pbm, const SetUpParams& setup) {
    Search_Settings settings;
    for (unsigned int i = 0; i < setup.intra_operators_size(); i++)
        settings.operators.push_back(&setup.pool().intra_operator(setup.intra_operator_index(i)));
    settings.offspring = static_cast<int>(setup.population_additional_size());
    settings.penalties = setup.settings().penalty_tuning;
    return make_search_policy(pbm, settings);
}

} // namespace

bool Population::fits_in_memory(const Problem& pbm, const SetUpParams& setup) {
    const long double reach = memory_within_reach();
    // A negative reach sets no limit, so any size is then accepted.
    return reach < 0 || population_bytes(pbm, setup) <= reach;
}

// Members are built in the order the class declares them, not as listed here. _policy has to
// precede _repaired, which is sized by its repair room, and _repaired has to precede _candidates.
Population::Population(const Problem& pbm, const SetUpParams& setup)
    : _parents(fitting_population_size(pbm, setup)),
      _offsprings(setup.population_additional_size()), _new_parents(setup.population_size()),
      _fitness_values(), _setup(setup), _upper_cost(0), _lower_cost(0), _average_cost(0),
      _policy(policy_of(pbm, setup)), _repaired(static_cast<std::size_t>(_policy->repair_room())),
      // Never empty: an empty array speaks, and that is the offspring's to say.
      _candidates(
          std::max(1, static_cast<int>(setup.population_additional_size() + _repaired.size()))),
      _nb_repaired(0), _best_fitness(0), _worst_fitness(0) {
    for (int i = 0; i < _parents.size(); i++)
        _parents[i] = new Solution(pbm);
    for (int i = 0; i < _offsprings.size(); i++)
        _offsprings[i] = new Solution(pbm);
    for (int i = 0; i < _new_parents.size(); i++)
        _new_parents[i] = new Solution(pbm);
    for (Solution*& copy : _repaired)
        copy = new Solution(pbm);
    // This slot stays null only when there are neither offspring nor repair copies; otherwise the
    // loops below fill it.
    _candidates[0] = nullptr;
    // _candidates shares these pointers and owns nothing. With 4 offspring and room for 2 repairs,
    // slots 0 to 3 are the offspring and 4 and 5 the repair copies. Replacing a pointer in either
    // source would leave the old one here.
    for (int i = 0; i < _offsprings.size(); i++)
        _candidates[i] = _offsprings[i];
    for (std::size_t i = 0; i < _repaired.size(); i++)
        _candidates[_offsprings.size() + static_cast<int>(i)] = _repaired[i];
    const Operator_Pool& pool = setup.pool();
    // Selections belong to the pool, so the tuning reaches all of them and not just the two this
    // population is configured to use.
    for (int i = 0; i < pool.selectors().size(); i++)
        pool.selector(static_cast<unsigned int>(i)).tune(setup.settings().diversity_tuning);
}

Population::~Population() {
    // Parents and spares trade pointers in select_offsprings(), but each solution stays in exactly
    // one of the two sets, so each is deleted once. _candidates is left out because it only
    // repeats pointers.
    for (int i = 0; i < _parents.size(); i++)
        delete _parents[i];
    for (int i = 0; i < _offsprings.size(); i++)
        delete _offsprings[i];
    for (int i = 0; i < _new_parents.size(); i++)
        delete _new_parents[i];
    for (Solution* copy : _repaired)
        delete copy;
}

Population& Population::operator=(const Population& pop) {
    if (this == &pop)
        return *this;
    // Copies contents into solutions this object already owns, so the two populations share no
    // pointer. The other one must have at least as many parents.
    for (int i = 0; i < _parents.size(); i++)
        *_parents[i] = *pop._parents[i];
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Population& population) {
    os << dashes63 << std::endl
       << "                           PRESENT POPULATION                    " << std::endl
       << std::endl;
    for (int i = 0; i < population._parents.size(); i++)
        os << *population._parents[i] << std::endl;
    os << std::endl << dashes63 << std::endl;
    return os;
}

std::istream& operator>>(std::istream& is, Population&) { return is; }

void Population::begin_trial() { _policy->begin_trial(); }

void Population::require_sizes() const {
    // An empty parent or offspring set cannot select: refuse to run rather
    // than draw from an empty table.
    if (_parents.size() < 1)
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "population_size>=1");
    if (_offsprings.size() < 1)
        fatal_condition("Varlo.pro", __PRETTY_FUNCTION__, "population_additional_size>=1");
}

void Population::initialize() {
    require_sizes();
    // A trial whose time runs out meanwhile keeps the solutions it has and
    // ends before its first generation.
    for (int i = 0; i < _parents.size() && !deadline_passed(); i++)
        _parents[i]->initialize();
    // Every new solution has written a line break; none may be held back
    // until it lands in the middle of another process's report.
    flush_output();
    // Covers every parent, including those the deadline left untouched, so the table is complete
    // whenever the trial goes on.
    evaluate_parents();
}

void Population::evolution() {
    require_sizes();
    // Reads the parents' table left by the previous evaluate_parents(), which is why every path
    // that changes parents has to end with an evaluation.
    select_parents();
    const Operator_Pool& pool = _setup.pool();
    const unsigned int nb_intra = _setup.intra_operators_size();
    for (unsigned int i = 0; i < nb_intra; i++)
        _policy->run(pool.intra_operator(_setup.intra_operator_index(i)), _offsprings);
    // The count must be known before evaluate_offsprings(), which ranks that many repair copies
    // after the offspring.
    _nb_repaired = _policy->after_search(_offsprings, _repaired);
    evaluate_offsprings();
    select_offsprings();
    evaluate_parents();
    // A restart alters parents after they were ranked, so the table and figures are computed
    // again.
    if (_policy->restart_when_stuck(_parents, _setup.restart_generations()))
        evaluate_parents();
}

bool Population::admit(const Solution& migrant) {
    const int p = _parents.size();
    // The parents take places 0 to p-1 and the migrant place p. With 4 parents that makes 5
    // members and 10 distances, each pair given once with the larger index first.
    _entry.reset(p + 1, migrant.pbm().direction());
    for (int i = 0; i < p; i++) {
        _entry.member(i, _policy->rank(*_parents[i]), _parents[i]->feasible());
        for (int j = 0; j < i; j++)
            _entry.distance(i, j, _parents[i]->distance(*_parents[j]));
    }
    _entry.member(p, _policy->rank(migrant), migrant.feasible());
    for (int j = 0; j < p; j++)
        _entry.distance(p, j, migrant.distance(*_parents[j]));
    const int out = _entry.admit(p);
    // A negative answer refuses the migrant and leaves the parents as they were.
    if (out < 0)
        return false;
    *_parents[out] = migrant;
    // The fitness table is now out of date. Migration::execute evaluates the parents once, after
    // its last migrant, instead of after each one.
    return true;
}

// One body serves both channel types; the argument's type picks the matching execute() of the
// operator.
template <class Channel>
void Population::interchange_through(const uint32 current_generation, Channel& channel) {
    const Operator_Pool& pool = _setup.pool();
    const unsigned int nb_inter = _setup.inter_operators_size();
    // Migrants are chosen, and replace, by the fitness itself, so that
    // islands whose weights differ judge them alike.
    if (_policy->ranks_apart())
        evaluate_parents_unweighted();
    for (unsigned int i = 0; i < nb_inter; i++)
        pool.inter_operator(_setup.inter_operator_index(i))
            .execute(*this, current_generation, channel, _setup.synchronized(),
                     _setup.check_asynchronous());
    // Brings the policy's ranks back into the table after the unweighted figures above, and takes
    // in any parents that migrants have replaced.
    evaluate_parents();
}

void Population::interchange(const uint32 current_generation, NetStream& channel) {
    interchange_through(current_generation, channel);
}

void Population::interchange(const uint32 current_generation, Migrant_Channel& channel) {
    interchange_through(current_generation, channel);
}

// Changes the table alone: the best, worst and average figures stay those of the last
// evaluate_parents().
void Population::evaluate_parents_unweighted() {
    const int size = _parents.size();
    size_table(_fitness_values, size);
    for (int i = 0; i < size; i++) {
        _fitness_values[i].index = i;
        _fitness_values[i].fitness = _parents[i]->fitness();
    }
}

void Population::adopt(const Solution& plan) {
    for (int i = 0; i < _parents.size(); i++)
        *_parents[i] = plan;
    evaluate_parents();
}

// The table ranks as the policy ranks (the island's weights); the figures
// that leave the island are those of the fitness itself.
void Population::evaluate_parents() {
    const int size = _parents.size();
    size_table(_fitness_values, size);
    double upper_fitness = -infinity();
    double lower_fitness = infinity();
    double cost = 0;
    // Must come before the first rank() below, so that the policy has seen the whole set before it
    // ranks a member.
    _policy->parents_ranked(_parents);
    for (int i = 0; i < size; i++) {
        const double current_fitness = _parents[i]->fitness();
        _fitness_values[i].index = i;
        _fitness_values[i].fitness = _policy->rank(*_parents[i]);
        // Strict comparisons keep the first of equals: fitness values 5, 9, 9 give _upper_cost 1.
        // A fitness that is not a number passes neither test.
        if (current_fitness > upper_fitness) {
            _upper_cost = i;
            upper_fitness = current_fitness;
        }
        if (current_fitness < lower_fitness) {
            _lower_cost = i;
            lower_fitness = current_fitness;
        }
        cost += current_fitness;
    }
    // Needs at least one parent, which require_sizes() ensures for initialize() and evolution().
    _average_cost = cost / size;
    // With fitness values 3, 8 and 7 the average is 6; if the lowest is best, the best is 3 and
    // the worst 8, and the other way round otherwise.
    const bool highest = highest_is_best(_parents[0]->pbm().direction());
    _best_fitness = highest ? upper_fitness : lower_fitness;
    _worst_fitness = highest ? lower_fitness : upper_fitness;
}

void Population::evaluate_offsprings() {
    const bool combine = _setup.combine();
    const int nb_parents = combine ? _parents.size() : 0;
    // Table positions follow the arrays that select_offsprings() passes on. With combine, 10
    // parents, 6 offspring and 2 repairs give 18 entries, and candidate 7 has index 17; without it
    // there are 8 entries and candidate 7 has index 7.
    const int size = nb_parents + _offsprings.size() + _nb_repaired;
    size_table(_fitness_values, size);
    for (int i = 0; i < nb_parents; i++) {
        _fitness_values[i].index = i;
        _fitness_values[i].fitness = _policy->rank(*_parents[i]);
    }
    // Stops at this generation's repairs: later slots of _candidates may hold copies from an
    // earlier one.
    for (int i = 0; i < _offsprings.size() + _nb_repaired; i++) {
        _fitness_values[nb_parents + i].index = nb_parents + i;
        _fitness_values[nb_parents + i].fitness = _policy->rank(*_candidates[i]);
    }
}

void Population::select_parents() {
    Selection& selector = _setup.pool().selector(_setup.select_parents());
    const unsigned int parameter = _setup.parameter_select_parents();
    selector.prepare(_fitness_values, _parents, _offsprings, false);
    // Offspring are copies, so the operators can change them while the parents stay intact for the
    // final selection.
    for (int i = 0; i < _offsprings.size(); i++)
        *_offsprings[i] =
            selector.select_one(_parents, _offsprings, _fitness_values, parameter, false);
}

void Population::select_offsprings() {
    Selection& selector = _setup.pool().selector(_setup.select_offsprings());
    const unsigned int parameter = _setup.parameter_select_offsprings();
    // The survivors selection has to know how many to keep before prepare() runs; for any other
    // selection the cast gives null and nothing is set.
    if (Selection_Survivors* survivors = dynamic_cast<Selection_Survivors*>(&selector))
        survivors->keep(static_cast<unsigned int>(_parents.size()));
    if (_setup.combine()) {
        selector.prepare(_fitness_values, _parents, _candidates, false);
        // Into the spare set first, so that every parent stays intact while it
        // may still be chosen.
        for (int i = 0; i < _new_parents.size(); i++)
            *_new_parents[i] =
                selector.select_one(_parents, _candidates, _fitness_values, parameter, false);
        // Trading pointers avoids copying every tour again; the old parents become the spares that
        // the next generation overwrites. A reference to a parent taken before this point may now
        // refer to a spare.
        for (int i = 0; i < _parents.size(); i++) {
            Solution* interchange = _parents[i];
            _parents[i] = _new_parents[i];
            _new_parents[i] = interchange;
        }
    } else {
        // Without combine the table indexes only candidates, so they are passed in both roles.
        // Parents are no source here and can be overwritten directly.
        selector.prepare(_fitness_values, _candidates, _candidates, false);
        for (int i = 0; i < _parents.size(); i++)
            *_parents[i] =
                selector.select_one(_candidates, _candidates, _fitness_values, parameter, false);
    }
}

const SetUpParams& Population::setup() const { return _setup; }
const Rarray<Solution*>& Population::parents() const { return _parents; }
const Rarray<Solution*>& Population::offsprings() const { return _offsprings; }
Rarray<individual>& Population::fitness_values() { return _fitness_values; }

// Gives the position in _parents of the highest fitness, not the fitness itself.
unsigned int Population::upper_cost() const { return _upper_cost; }
unsigned int Population::lower_cost() const { return _lower_cost; }
Solution& Population::solution(const unsigned int index) const { return *_parents[index]; }
// Reads the table, so the value is the policy's rank or the plain fitness, depending on which
// evaluation ran last.
double Population::fitness(const unsigned int index) const {
    return _fitness_values[index].fitness;
}

double Population::best_cost() const { return _best_fitness; }

double Population::worst_cost() const { return _worst_fitness; }

// Relies on the positions found by the last evaluate_parents(); after parents change, they mean
// nothing until it runs again.
Solution& Population::best_solution() const {
    if (highest_is_best(_parents[0]->pbm().direction()))
        return *_parents[_upper_cost];
    return *_parents[_lower_cost];
}

Solution& Population::worst_solution() const {
    if (highest_is_best(_parents[0]->pbm().direction()))
        return *_parents[_lower_cost];
    return *_parents[_upper_cost];
}

double Population::average_cost() const { return _average_cost; }

double Population::standard_deviation() const {
    const int n = _parents.size();
    double sum = 0;
    // Deviations are taken from the stored average, so the parents must not have changed since it
    // was computed.
    for (int i = 0; i < n; i++)
        sum += std::pow(_parents[i]->fitness() - _average_cost, 2);
    return std::sqrt(sum / (n - 1));
}

} // namespace Varlo
