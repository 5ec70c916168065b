#ifndef VARLO_REQ_USERSTATISTICS_HH
#define VARLO_REQ_USERSTATISTICS_HH

#include <iostream>

#include "Quorra/Quorra.hh"
#include "Varlostructures.hh"
#include "pro/Trial_Figures.hh"

namespace Varlo {

class Problem;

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
    std::ostream* _live;

    static void write_row(std::ostream& os, const user_stat& row);

public:
    UserStatistics();
    ~UserStatistics();

    UserStatistics& operator=(const UserStatistics& userstats);
    friend std::ostream& operator<<(std::ostream& os, const UserStatistics& userstat);

    // After every step: records the trial's row when `trial` ends it on
    // process 0 (at its generation limit or at the best known cost of `pbm`).
    void update(const Problem& pbm, const Trial_Figures& trial);
    void clear();
    int size() const { return result_trials.size(); }

    // The table in three parts, which together are exactly its printed
    // form: the header, the rows recorded so far, the footer.
    static void write_header(std::ostream& os);
    void write_rows(std::ostream& os) const;
    static void write_footer(std::ostream& os);

    // From now on every row recorded is also written to `os` and flushed at
    // once, so a run cut short keeps the rows of its finished trials;
    // nullptr stops it. `os` must outlive the recording.
    void write_rows_as_recorded(std::ostream* os);
};

} // namespace Varlo

#endif
