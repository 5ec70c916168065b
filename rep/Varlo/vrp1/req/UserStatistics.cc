/*
 * Collects a row of figures for each trial that ends and prints the rows as a tab-separated table.
 * update() builds a row from the solver, appends it to the list and, when a live stream is set,
 * passes the same row to write_row(), which the table printing uses too, so both outputs share one
 * layout. A caller can therefore write the header, let update() add the rows live and close with
 * the footer to get the same form as operator<<.
 */
#include "req/UserStatistics.hh"

#include <new>

#include "pro/SetUpParams.hh"
#include "pro/Solver.hh"
#include "req/StopCondition_1.hh"

namespace Varlo {

UserStatistics::UserStatistics() : _live(nullptr) {}

UserStatistics::~UserStatistics() { result_trials.remove(); }

// The rows only: a copy writes nowhere of its own accord.
UserStatistics& UserStatistics::operator=(const UserStatistics& userstats) {
    // _live is left alone, so the target goes on writing to the stream it had, if any.
    result_trials = userstats.result_trials;
    return *this;
}

// Called after every step; only the step that ends a trial on process 0
// records its row.
void UserStatistics::update(const Solver& solver) {
    if (solver.pid() != 0)
        return;
    if (!solver.end_trial())
        return;
    // Reaching the configured step count ends a trial by itself; terminateQ is asked only when the
    // count has not been reached.
    if (solver.current_iteration() != solver.setup().nb_evolution_steps() &&
        !terminateQ(solver.pbm(), solver, solver.setup()))
        return;

    user_stat* row = new (std::nothrow) user_stat;
    if (row == nullptr)
        show_message(7);
    row->trial = solver.current_trial();
    row->nb_evaluation_best_found_trial = solver.iteration_best_found_in_trial();
    row->worst_cost_trial = solver.worst_cost_trial();
    row->best_cost_trial = solver.best_cost_trial();
    row->time_best_found_trial = solver.time_best_found_trial();
    row->time_spent_trial = solver.time_spent_trial();
    result_trials.append(row);
    if (_live != nullptr) {
        write_row(*_live, *row);
        _live->flush();
    }
}

void UserStatistics::write_rows_as_recorded(std::ostream* os) { _live = os; }

void UserStatistics::clear() { result_trials.remove(); }

void UserStatistics::write_header(std::ostream& os) {
    os << "\n---------------------------------------------------------------" << std::endl;
    os << "                   STATISTICS OF TRIALS                   \t " << std::endl;
    os << "------------------------------------------------------------------" << std::endl;
}

void UserStatistics::write_row(std::ostream& os, const user_stat& row) {
    // The break comes before the row, so the last row stays unterminated until the next row or the
    // footer supplies one.
    os << std::endl
       << row.trial << "\t" << row.best_cost_trial << "\t\t" << row.worst_cost_trial << "\t\t\t"
       << row.nb_evaluation_best_found_trial << "\t\t\t"
       << static_cast<double>(row.time_best_found_trial) << "\t\t"
       << static_cast<double>(row.time_spent_trial);
}

void UserStatistics::write_rows(std::ostream& os) const {
    for (Rlist_item<user_stat>* p = result_trials.get_first(); p != nullptr; p = p->next)
        write_row(os, *p->useful_data);
}

void UserStatistics::write_footer(std::ostream& os) {
    os << std::endl
       << "------------------------------------------------------------------" << std::endl;
}

std::ostream& operator<<(std::ostream& os, const UserStatistics& userstat) {
    UserStatistics::write_header(os);
    userstat.write_rows(os);
    UserStatistics::write_footer(os);
    return os;
}

} // namespace Varlo
