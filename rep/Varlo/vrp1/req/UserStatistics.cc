/*
 * Collects one result row per finished trial and prints the rows as a table. update() is called
 * after every step, drops all but the step that ends a trial on process 0, appends the row to
 * result_trials and, if a live stream is set, writes it there at once. The live output and the
 * full table both use write_row, so their rows look the same.
 */
#include "req/UserStatistics.hh"

#include <new>

#include "req/StopCondition_1.hh"

namespace Varlo {

UserStatistics::UserStatistics() : _live(nullptr) {}

UserStatistics::~UserStatistics() { result_trials.remove(); }

// The rows only: a copy writes nowhere of its own accord.
UserStatistics& UserStatistics::operator=(const UserStatistics& userstats) {
    result_trials = userstats.result_trials;
    return *this;
}

// Called after every step; only the step that ends a trial on process 0
// records its row.
void UserStatistics::update(const Problem& pbm, const Trial_Figures& trial) {
    if (trial.pid != 0)
        return;
    if (!trial.end_trial)
        return;
    // The flag alone is not enough: step 400 of 1000 is recorded only if terminateQ finds the best
    // known cost reached, step 1000 in either case.
    if (trial.current_iteration != trial.nb_evolution_steps && !terminateQ(pbm, trial))
        return;

    user_stat* row = new (std::nothrow) user_stat;
    if (row == nullptr)
        show_message(7);
    row->trial = trial.current_trial;
    row->nb_evaluation_best_found_trial = trial.iteration_best_found_in_trial;
    row->worst_cost_trial = trial.worst_cost_trial;
    row->best_cost_trial = trial.best_cost_trial;
    row->time_best_found_trial = trial.time_best_found_trial;
    row->time_spent_trial = trial.time_spent_trial;
    // The list receives the pointer itself, and the row stays in use there after this call.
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
    // The line break comes before the row, not after it, which is why the footer starts with one
    // too. Times are printed in microseconds, under the stream's own number format.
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
