#ifndef VARLO_SOLVE_PROGRESS_HH
#define VARLO_SOLVE_PROGRESS_HH

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pro/Run_Control.hh"
#include "solve/Plan.hh"

namespace Varlo {

// Watches the figures of one process (the coordinator, or the only one):
// counts the generations of every island and, unless quiet, writes a line
// to standard error every `interval` seconds of a trial:
//   vrp-solve: trial 1 at 12.0 s: best feasible 524.611, gap +0.002%, 5230 gen/s
class Progress : public Run_Observer {
public:
    struct Settings {
        double interval = 1.0;
        bool quiet = false;
        bool has_best_known = false;
        double best_known = 0.0;
        bool integral = false;
        int processes = 1;
    };

    explicit Progress(const Settings& settings, std::FILE* out = stderr);

    // Before each trial: counts and clock start afresh.
    void begin_trial(unsigned int trial);
    void reported(const Solver& solver, int island, uint32 generation) override;
    // After each trial: one more line when the trial's best feasible plan is
    // not the one of the last line, so that the last line and the summary agree.
    void end_trial(const Solver& solver);

    // Generations done in the current trial, summed over the islands.
    unsigned long long generations() const;
    // Whether every island (the only process, alone) has reported generation
    // `count` of the current trial.
    bool every_island_reached(uint32 count) const;
    // The line that would be written now (for tests).
    std::string line(const Solver& solver, double elapsed, double rate) const;

private:
    using Clock = std::chrono::steady_clock;
    Settings _settings;
    std::FILE* _out;
    unsigned int _trial;
    std::vector<uint32> _generations; // by process number
    Clock::time_point _start;
    Clock::time_point _last_line;
    unsigned long long _generations_at_last_line;
    bool _line_found;      // whether the last line showed a feasible plan
    double _line_fitness;  // and its fitness

    void write_line(const Solver& solver, Clock::time_point now);
};

// What ended a trial, as the summary names it, with the limit behind it:
// "time limit (10 s)", "best known cost reached", ...
struct Trial_Limits {
    uint32 generations = 0;
    double time_limit = 0.0;
    uint32 stagnation = 0;
};
std::string trial_end_text(Trial_End end, const Trial_Limits& limits);

// The line written when a trial has ended:
//   vrp-solve: trial 2 ended: time limit (10 s); 794 generations in 10.03 s,
//   best feasible 1296.35089904838, gap +0.392%
std::string trial_ended_line(const Trial_Table::Row& row, const Trial_Limits& limits,
                             bool integral);
// How many trials ended in each way, for the summary of several:
//   vrp-solve: trials ended: 1 best known cost reached, 2 time limit (10 s)
std::string trial_ends_line(const std::vector<Trial_Table::Row>& rows, const Trial_Limits& limits);

} // namespace Varlo

#endif
