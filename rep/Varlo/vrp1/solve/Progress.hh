#ifndef VARLO_SOLVE_PROGRESS_HH
#define VARLO_SOLVE_PROGRESS_HH

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pro/Run_Control.hh"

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

} // namespace Varlo

#endif
