#ifndef VARLO_REQ_USERSTATISTICS_HH
#define VARLO_REQ_USERSTATISTICS_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"

namespace Varlo {

class Solver;

// One summary row per trial; recorded on process 0 when a trial has ended.
class UserStatistics {
public:
    struct user_stat {
        unsigned int trial;
        uint32 nb_evaluation_best_found_trial;
        double best_cost_trial;
        double worst_cost_trial;
        microseconds time_best_found_trial;
        microseconds time_spent_trial;
    };

private:
    Rlist<user_stat> result_trials;

public:
    UserStatistics();
    ~UserStatistics();

    UserStatistics& operator=(const UserStatistics& userstats);
    friend std::ostream& operator<<(std::ostream& os, const UserStatistics& userstat);

    void update(const Solver& solver);
    void clear();
    int size() const { return result_trials.size(); }
};

} // namespace Varlo

#endif
