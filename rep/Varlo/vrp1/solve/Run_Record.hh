#ifndef VARLO_SOLVE_RUN_RECORD_HH
#define VARLO_SOLVE_RUN_RECORD_HH

#include <chrono>
#include <string>
#include <vector>

#include "solve/Plan.hh"

namespace Varlo {

class Feasible_Best;

// The feasible costs of a run's trials, summed up.
struct Trial_Statistics {
    std::size_t trials = 0;
    std::size_t feasible = 0;
    double best = 0.0, mean = 0.0, standard_deviation = 0.0, worst = 0.0; // over the feasible
    double mean_time_to_best = 0.0;                                       // seconds
};

// The sample standard deviation (0 for a single trial).
Trial_Statistics statistics_of(const std::vector<Trial_Table::Row>& rows);

// One line for the summary:
//   5 trials, 5 feasible: best 524.611, mean 526.2, sd 1.1, worst 528; mean time to best 2.31 s
std::string statistics_line(const Trial_Statistics& stats, bool integral);

// `s` as a JSON string, quotes included.
std::string json_string(const std::string& s);

// The files of process 0 (--sol, --csv, --json), kept so that they always
// hold the latest best feasible plan and rows: each save replaces them
// atomically, and saves come at most once per `interval` seconds while the
// run goes on, at once when a stop is requested, and at the end.
class Run_Record {
public:
    struct Settings {
        std::string sol, csv, json;
        bool integral = false;
        // The JSON members that describe the run, already encoded
        // ("\"seed\": 5, ..."), written before the rows.
        std::string json_settings;
        double interval = 1.0;
    };

    explicit Run_Record(const Settings& settings);

    // Checks that every file can be written, replaces the table with its
    // header and removes an old --sol and --json, so that a stale result is
    // never taken for this run's. False and `error` (naming the file) when
    // one cannot.
    bool open(std::string& error);

    // Whether a file takes the rows.
    bool keeps_rows() const { return !_settings.csv.empty() || !_settings.json.empty(); }
    const std::vector<Trial_Table::Row>& rows() const { return _table.rows(); }

    // Whether the interval since the last save (or look for news) has passed.
    bool save_due() const;
    // The current state of the run: the run's feasible best and the current
    // trial's row (marked interrupted until it is finished). Saves when the
    // interval has passed or `now` is true; the plan only when it changed.
    void update(const Feasible_Best& best, const Trial_Table::Row& row, bool now);
    // The last save: the plan to --sol (removed when there is none), the
    // rows, the document. False and `error` for the first file not written.
    bool finish(const Feasible_Best& best, std::string& error);

    // The document --json holds (for tests).
    std::string json_text(const Feasible_Best& best) const;

private:
    using Clock = std::chrono::steady_clock;
    Settings _settings;
    Trial_Table _table;
    bool _has_plan;
    double _plan_fitness;
    unsigned int _plan_trial = 0;
    unsigned long _plan_generation = 0;
    int _plan_island = 0;
    std::string _plan_text;
    bool _plan_saved;
    bool _dirty;
    bool _warned = false; // a failed save while the run goes is reported once
    Clock::time_point _last_save;

    // Takes the best when it differs from the saved one.
    bool take_best(const Feasible_Best& best);
    bool save(const Feasible_Best& best, std::string& error);
};

} // namespace Varlo

#endif
