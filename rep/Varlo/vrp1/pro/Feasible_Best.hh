#ifndef VARLO_PRO_FEASIBLE_BEST_HH
#define VARLO_PRO_FEASIBLE_BEST_HH

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "req/Solution.hh"

namespace Varlo {

class Problem;

// The best plan of a trial (or of a run) that the solution itself calls
// feasible, kept beside the penalised best: under penalties a plan slightly
// over a limit can have the better fitness, and it is not an answer.
class Feasible_Best {
public:
    explicit Feasible_Best(const Problem& pbm);

    bool found() const { return _found; }
    double fitness() const { return _fitness; }
    const Solution& solution() const { return _solution; }
    unsigned int trial() const { return _trial; }
    uint32 generation() const { return _generation; }
    microseconds time() const { return _time; }
    int island() const { return _island; }

    void clear();
    // Whether a plan of this fitness would be taken: better by the direction,
    // or anything while none is held. Lets callers skip the feasibility test.
    bool improved_by(double fitness, Direction d) const;
    // Takes the plan when it is better, or as good and found at an earlier
    // generation or on a lower island, so that the record does not depend on
    // the order in which equal offers arrive. Returns whether it was taken.
    bool offer(const Solution& sol, double fitness, unsigned int trial, uint32 generation,
               microseconds time, int island, Direction d);
    bool offer(const Feasible_Best& other, Direction d);

    // For a record received from another process.
    void set(const Solution& sol, double fitness, unsigned int trial, uint32 generation,
             microseconds time, int island);

private:
    bool _found;
    double _fitness;
    Solution _solution;
    unsigned int _trial;
    uint32 _generation;
    microseconds _time;
    int _island;
};

} // namespace Varlo

#endif
