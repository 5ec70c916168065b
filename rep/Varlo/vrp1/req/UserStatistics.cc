#include "req/UserStatistics.hh"

#include <new>

#include "pro/SetUpParams.hh"
#include "pro/Solver.hh"
#include "req/StopCondition_1.hh"

namespace Varlo {

UserStatistics::UserStatistics() {}

UserStatistics::~UserStatistics() { result_trials.remove(); }

UserStatistics& UserStatistics::operator=(const UserStatistics& userstats) {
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
}

void UserStatistics::clear() { result_trials.remove(); }

std::ostream& operator<<(std::ostream& os, const UserStatistics& userstat) {
    os << "\n---------------------------------------------------------------" << std::endl;
    os << "                   STATISTICS OF TRIALS                   \t " << std::endl;
    os << "------------------------------------------------------------------" << std::endl;
    for (Rlist_item<UserStatistics::user_stat>* p = userstat.result_trials.get_first();
         p != nullptr; p = p->next) {
        const UserStatistics::user_stat& row = *p->useful_data;
        os << std::endl
           << row.trial << "\t" << row.best_cost_trial << "\t\t" << row.worst_cost_trial << "\t\t\t"
           << row.nb_evaluation_best_found_trial << "\t\t\t"
           << static_cast<double>(row.time_best_found_trial) << "\t\t"
           << static_cast<double>(row.time_spent_trial);
    }
    os << std::endl
       << "------------------------------------------------------------------" << std::endl;
    return os;
}

} // namespace Varlo
