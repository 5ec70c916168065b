/*
 * Keeps a single plan with its cost and the trial, generation, time and island it came from, and
 * replaces them all together whenever an offer is accepted.
 */
#include "pro/Feasible_Best.hh"

#include "pro/Direction.hh"

namespace Varlo {

Feasible_Best::Feasible_Best(const Problem& pbm)
    : _found(false), _fitness(0.0), _solution(pbm), _trial(0), _generation(0), _time(0.0f),
      _island(0) {}

// _solution keeps its old contents, so solution() means something only while found() is true.
void Feasible_Best::clear() {
    _found = false;
    _fitness = 0.0;
    _trial = 0;
    _generation = 0;
    _time = 0.0f;
    _island = 0;
}

bool Feasible_Best::improved_by(double fitness, Direction d) const {
    if (!_found)
        return true;
    return better(d, fitness, _fitness);
}

bool Feasible_Best::offer(const Solution& sol, double fitness, unsigned int trial,
                          uint32 generation, microseconds time, int island, Direction d) {
    // If a cost of 100 is held from generation 40 on island 2, an equal 100 from generation 40 on
    // island 1 replaces it, and one from generation 41 does not.
    const bool earlier =
        _found && fitness == _fitness &&
        (generation < _generation || (generation == _generation && island < _island));
    if (!improved_by(fitness, d) && !earlier)
        return false;
    set(sol, fitness, trial, generation, time, island);
    return true;
}

bool Feasible_Best::offer(const Feasible_Best& other, Direction d) {
    if (!other._found)
        return false;
    return offer(other._solution, other._fitness, other._trial, other._generation, other._time,
                 other._island, d);
}

void Feasible_Best::set(const Solution& sol, double fitness, unsigned int trial, uint32 generation,
                        microseconds time, int island) {
    _found = true;
    _solution = sol;
    _fitness = fitness;
    _trial = trial;
    _generation = generation;
    _time = time;
    _island = island;
}

} // namespace Varlo
