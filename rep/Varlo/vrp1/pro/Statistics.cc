/*
 * Keeps a log of a run's progress and prints it as a table. update takes one snapshot of the
 * solver's figures and appends it to the list, operator<< walks that list from its first item, and
 * clear empties it, also on destruction. The rows hold plain numbers, so printing needs no solver.
 */
#include "pro/Statistics.hh"

#include <string>

#include "pro/Solver.hh"

namespace Varlo {

Statistics::Statistics() {}

Statistics::~Statistics() { clear(); }

Statistics& Statistics::operator=(const Statistics& stats) {
    stats_data = stats.stats_data;
    return *this;
}

void Statistics::update(const Solver& solver) {
    stat* row = new stat;
    row->trial = solver.current_trial();
    row->nb_generation = solver.current_iteration();
    row->average_cost = solver.current_average_cost();
    row->standard_deviation = solver.current_standard_deviation();
    row->best_cost = solver.current_best_cost();
    row->global_best_cost = solver.global_best_cost();
    // The list holds the row by pointer from here on, so this method must not delete it.
    stats_data.append(row);
}

void Statistics::clear() { stats_data.remove(); }

std::ostream& operator<<(std::ostream& os, const Statistics& stats) {
    os << std::endl << std::string(63, '-') << std::endl;
    os << "                   STATISTICS OF CURRENT TRIAL                   " << std::endl;
    os << std::string(66, '-') << std::endl;
    // An empty log skips the loop and prints just the title between its rules.
    for (Rlist_item<Statistics::stat>* p = stats.stats_data.get_first(); p != nullptr;
         p = p->next) {
        const Statistics::stat& row = p->data();
        os << std::endl
           << " Trial:\t" << row.trial << " Generation: " << row.nb_generation
           << " Current best cost: " << row.best_cost << " Global best cost: "
           << row.global_best_cost << " Avg: " << row.average_cost
           << " Std. Dev.: " << row.standard_deviation;
    }
    os << std::endl << std::string(66, '-') << std::endl;
    return os;
}

} // namespace Varlo
