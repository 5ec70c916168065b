#include "pro/Population.hh"

#include <cmath>

#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/output.hh"
#include "pro/Inter_Operator.hh"
#include "pro/Operator_Pool.hh"
#include "pro/Selection.hh"
#include "pro/SetUpParams.hh"
#include "req/Intra_Operator.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"

namespace Varlo {

namespace {

// Gives the table `size` entries, reusing its storage when the size is
// unchanged so that a generation allocates nothing in the steady state.
void size_table(Rarray<individual>& table, int size) {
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
unsigned int fitting_population_size(const Problem& pbm, const SetUpParams& setup) {
    const long double parents = setup.population_size();
    const long double offspring = setup.population_additional_size();
    // Each solution is three blocks of the allocator, each with its overhead:
    // itself, its tour and, once evaluated, a copy of the tour with its fitness.
    const long double block_overhead = 2 * sizeof(void*);
    const long double each =
        sizeof(Solution*) + sizeof(Solution) + 2.0L * Solution(pbm).size() + 3 * block_overhead;
    require_memory((2 * parents + offspring) * each + (parents + offspring) * sizeof(individual));
    return setup.population_size();
}

} // namespace

Population::Population(const Problem& pbm, const SetUpParams& setup)
    : _parents(fitting_population_size(pbm, setup)),
      _offsprings(setup.population_additional_size()), _new_parents(setup.population_size()),
      _fitness_values(), _setup(setup), _upper_cost(0), _lower_cost(0), _average_cost(0) {
    for (int i = 0; i < _parents.size(); i++)
        _parents[i] = new Solution(pbm);
    for (int i = 0; i < _offsprings.size(); i++)
        _offsprings[i] = new Solution(pbm);
    for (int i = 0; i < _new_parents.size(); i++)
        _new_parents[i] = new Solution(pbm);
}

Population::~Population() {
    for (int i = 0; i < _parents.size(); i++)
        delete _parents[i];
    for (int i = 0; i < _offsprings.size(); i++)
        delete _offsprings[i];
    for (int i = 0; i < _new_parents.size(); i++)
        delete _new_parents[i];
}

Population& Population::operator=(const Population& pop) {
    if (this == &pop)
        return *this;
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
    for (int i = 0; i < _parents.size(); i++)
        _parents[i]->initialize();
    // Every new solution has written a line break; none may be held back
    // until it lands in the middle of another process's report.
    flush_output();
    evaluate_parents();
}

void Population::evolution() {
    require_sizes();
    select_parents();
    const Operator_Pool& pool = _setup.pool();
    const unsigned int nb_intra = _setup.intra_operators_size();
    for (unsigned int i = 0; i < nb_intra; i++)
        pool.intra_operator(_setup.intra_operator_index(i)).execute(_offsprings, _weights);
    evaluate_offsprings();
    select_offsprings();
    evaluate_parents();
}

void Population::interchange(const uint32 current_generation, NetStream& channel) {
    const Operator_Pool& pool = _setup.pool();
    const unsigned int nb_inter = _setup.inter_operators_size();
    for (unsigned int i = 0; i < nb_inter; i++)
        pool.inter_operator(_setup.inter_operator_index(i))
            .execute(*this, current_generation, channel, _setup.synchronized(),
                     _setup.check_asynchronous());
    evaluate_parents();
}

void Population::evaluate_parents() {
    const int size = _parents.size();
    size_table(_fitness_values, size);
    double upper_fitness = -infinity();
    double lower_fitness = infinity();
    double cost = 0;
    for (int i = 0; i < size; i++) {
        const double current_fitness = _parents[i]->fitness();
        _fitness_values[i].index = i;
        _fitness_values[i].fitness = current_fitness;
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
    _average_cost = cost / size;
}

void Population::evaluate_offsprings() {
    const bool combine = _setup.combine();
    const int nb_parents = combine ? _parents.size() : 0;
    const int size = nb_parents + _offsprings.size();
    size_table(_fitness_values, size);
    for (int i = 0; i < nb_parents; i++) {
        _fitness_values[i].index = i;
        _fitness_values[i].fitness = _parents[i]->fitness();
    }
    for (int i = 0; i < _offsprings.size(); i++) {
        _fitness_values[nb_parents + i].index = nb_parents + i;
        _fitness_values[nb_parents + i].fitness = _offsprings[i]->fitness();
    }
}

void Population::select_parents() {
    Selection& selector = _setup.pool().selector(_setup.select_parents());
    const unsigned int parameter = _setup.parameter_select_parents();
    selector.prepare(_fitness_values, false);
    for (int i = 0; i < _offsprings.size(); i++)
        *_offsprings[i] =
            selector.select_one(_parents, _offsprings, _fitness_values, parameter, false);
}

void Population::select_offsprings() {
    Selection& selector = _setup.pool().selector(_setup.select_offsprings());
    const unsigned int parameter = _setup.parameter_select_offsprings();
    selector.prepare(_fitness_values, false);
    if (_setup.combine()) {
        // Into the spare set first, so that every parent stays intact while it
        // may still be chosen.
        for (int i = 0; i < _new_parents.size(); i++)
            *_new_parents[i] =
                selector.select_one(_parents, _offsprings, _fitness_values, parameter, false);
        for (int i = 0; i < _parents.size(); i++) {
            Solution* interchange = _parents[i];
            _parents[i] = _new_parents[i];
            _new_parents[i] = interchange;
        }
    } else {
        for (int i = 0; i < _parents.size(); i++)
            *_parents[i] =
                selector.select_one(_offsprings, _offsprings, _fitness_values, parameter, false);
    }
}

const SetUpParams& Population::setup() const { return _setup; }
const Rarray<Solution*>& Population::parents() const { return _parents; }
const Rarray<Solution*>& Population::offsprings() const { return _offsprings; }
Rarray<individual>& Population::fitness_values() { return _fitness_values; }

unsigned int Population::upper_cost() const { return _upper_cost; }
unsigned int Population::lower_cost() const { return _lower_cost; }
Solution& Population::solution(const unsigned int index) const { return *_parents[index]; }
double Population::fitness(const unsigned int index) const {
    return _fitness_values[index].fitness;
}

double Population::best_cost() const {
    if (_parents[0]->pbm().direction() == minimize)
        return _fitness_values[_lower_cost].fitness;
    return _fitness_values[_upper_cost].fitness;
}

double Population::worst_cost() const {
    if (_parents[0]->pbm().direction() == minimize)
        return _fitness_values[_upper_cost].fitness;
    return _fitness_values[_lower_cost].fitness;
}

Solution& Population::best_solution() const {
    if (_parents[0]->pbm().direction() == minimize)
        return *_parents[_lower_cost];
    return *_parents[_upper_cost];
}

Solution& Population::worst_solution() const {
    if (_parents[0]->pbm().direction() == minimize)
        return *_parents[_upper_cost];
    return *_parents[_lower_cost];
}

double Population::average_cost() const { return _average_cost; }

double Population::standard_deviation() const {
    const int n = _fitness_values.size();
    double sum = 0;
    for (int i = 0; i < n; i++)
        sum += std::pow(_fitness_values[i].fitness - _average_cost, 2);
    return std::sqrt(sum / (n - 1));
}

} // namespace Varlo
