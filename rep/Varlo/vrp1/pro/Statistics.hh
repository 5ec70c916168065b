/*
 * Declares a progress log whose rows are number snapshots taken from a solver by update and kept
 * in a linked list until clear or destruction.
 */
#ifndef VARLO_PRO_STATISTICS_HH
#define VARLO_PRO_STATISTICS_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"

namespace Varlo {

class Solver;

// The solver's log of progress: one row per recorded generation.
class Statistics {
public:
    struct stat {
        unsigned int trial;
        uint32 nb_generation;
        // Taken from the solver's current_best_cost(), so it can differ from global_best_cost in
        // the same row.
        double best_cost;
        double global_best_cost;
        double average_cost;
        double standard_deviation;
    };

private:
    Rlist<stat> stats_data;

public:
    Statistics();
    ~Statistics();

    Statistics& operator=(const Statistics& stats);
    friend std::ostream& operator<<(std::ostream& os, const Statistics& stats);

    void update(const Solver& solver);
    void clear();
    int size() const { return stats_data.size(); }
};

} // namespace Varlo

#endif
