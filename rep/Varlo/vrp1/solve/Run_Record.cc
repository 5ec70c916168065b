/*
 * Keeps the results of a run in memory and writes them to up to three files: the solution, the
 * per-trial table and a JSON document. open prepares the paths, update is called repeatedly and
 * saves at most once per interval unless told to save now, and finish writes the final state. Rows
 * go into the table and the best plan is kept as ready text, with flags that tell what has changed
 * since the last save. The statistics are computed from the same rows whenever the document is
 * built.
 */
#include "solve/Run_Record.hh"

#include <cmath>
#include <cstdio>

#include "pro/Feasible_Best.hh"
#include "solve/Atomic_File.hh"

namespace Varlo {

// Trials without a feasible plan count in `trials` and nowhere else. Two passes are made because
// the deviation needs the finished mean.
Trial_Statistics statistics_of(const std::vector<Trial_Table::Row>& rows) {
    Trial_Statistics s;
    s.trials = rows.size();
    double sum = 0.0, time_sum = 0.0;
    for (const Trial_Table::Row& row : rows) {
        if (!row.feasible)
            continue;
        // The first feasible row sets both best and worst, so `feasible` may be raised only after
        // both tests.
        if (s.feasible == 0 || row.cost < s.best)
            s.best = row.cost;
        if (s.feasible == 0 || row.cost > s.worst)
            s.worst = row.cost;
        s.feasible++;
        sum += row.cost;
        time_sum += row.time_found;
    }
    if (s.feasible == 0)
        return s;
    const double n = static_cast<double>(s.feasible);
    s.mean = sum / n;
    s.mean_time_to_best = time_sum / n;
    double squares = 0.0;
    for (const Trial_Table::Row& row : rows)
        if (row.feasible)
            squares += (row.cost - s.mean) * (row.cost - s.mean);
    // This is the sample deviation, divided by n - 1. Costs 10, 12 and 14 have mean 12 and squares
    // 8, so the result is sqrt(8 / 2) = 2. A single plan gives 0 instead of a division by zero.
    s.standard_deviation = s.feasible > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;
    return s;
}

std::string json_string(const std::string& s) {
    std::string out = "\"";
    // Unsigned, because with a signed char the bytes from 0x80 up would be negative and would fall
    // into the control character branch.
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

namespace {

std::string real(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

std::string seconds(double v) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// Where the CSV row leaves fields empty, this leaves the keys out: a reader must test "feasible"
// before asking for "cost", and "gap_percent" needs a known best cost as well.
std::string json_row(const Trial_Table::Row& row, bool integral) {
    std::string o = "{\"trial\": " + std::to_string(row.trial) +
                    ", \"seed\": " + std::to_string(row.seed) +
                    ", \"feasible\": " + (row.feasible ? "true" : "false");
    if (row.feasible) {
        o += ", \"cost\": " + format_cost(row.cost, integral) +
             ", \"routes\": " + std::to_string(row.routes);
        // The gap is written here with up to fifteen significant digits, not with the sign and
        // three decimals of format_gap: JSON does not allow a leading plus.
        if (row.has_gap)
            o += ", \"gap_percent\": " + real(100.0 * (row.cost - row.best_known) / row.best_known);
        o += ", \"generation_found\": " + std::to_string(row.generation_found) +
             ", \"time_found_s\": " + seconds(row.time_found);
    }
    o += ", \"trial_time_s\": " + seconds(row.trial_time) +
         ", \"generations\": " + std::to_string(row.generations) + ", \"status\": \"" +
         (row.interrupted ? "interrupted" : "finished") + "\", \"end_reason\": \"" +
         trial_end_name(row.end) + "\",\n     \"history\": [";
    for (std::size_t i = 0; i < row.history.size(); i++) {
        const Trial_Table::Row::Improvement& step = row.history[i];
        o += std::string(i == 0 ? "" : ", ") + "{\"time_s\": " + seconds(step.time) +
             ", \"cost\": " + format_cost(step.cost, integral) +
             ", \"generation\": " + std::to_string(step.generation) + "}";
    }
    return o + "]}";
}

std::string json_statistics(const Trial_Statistics& s, bool integral) {
    std::string o = "{\"trials\": " + std::to_string(s.trials) +
                    ", \"feasible_trials\": " + std::to_string(s.feasible);
    // With no feasible trial there is no best, mean or worst, and the keys are omitted so that
    // zeros are not read as results.
    if (s.feasible > 0)
        o += ", \"best\": " + format_cost(s.best, integral) + ", \"mean\": " + real(s.mean) +
             ", \"standard_deviation\": " + real(s.standard_deviation) +
             ", \"worst\": " + format_cost(s.worst, integral) +
             ", \"mean_time_to_best_s\": " + seconds(s.mean_time_to_best);
    return o + "}";
}

} // namespace

// The text stops after the counts when nothing was feasible, as in "3 trials, 0 feasible".
std::string statistics_line(const Trial_Statistics& s, bool integral) {
    std::string line = std::to_string(s.trials) + (s.trials == 1 ? " trial, " : " trials, ") +
                       std::to_string(s.feasible) + " feasible";
    if (s.feasible == 0)
        return line;
    char rest[160];
    std::snprintf(rest, sizeof rest, ", mean %.6g, sd %.3g, worst %s; mean time to best %.2f s",
                  s.mean, s.standard_deviation, format_cost(s.worst, integral).c_str(),
                  s.mean_time_to_best);
    return line + ": best " + format_cost(s.best, integral) + rest;
}

// The last save is set an hour back so that the first update does not have to wait, for intervals
// of up to an hour.
Run_Record::Run_Record(const Settings& settings)
    : _settings(settings), _has_plan(false), _plan_fitness(0.0), _plan_saved(false), _dirty(false),
      _last_save(Clock::now() - std::chrono::hours(1)) {}

// Finds out before the run, not at its end, whether the files can be written. It stops at the
// first failure, when the files handled before it have already been replaced or removed.
bool Run_Record::open(std::string& error) {
    std::string why;
    if (!_settings.csv.empty() && !_table.open(_settings.csv, _settings.integral)) {
        error = _settings.csv + ": cannot write the per-trial table";
        return false;
    }
    if (!_settings.json.empty()) {
        if (!can_write_beside(_settings.json, why)) {
            error = _settings.json + ": cannot write the run's document (" + why + ")";
            return false;
        }
        // Removed once the path has proved writable, so that a document from an earlier run cannot
        // be taken for this one's if the run stops before its first save.
        std::remove(_settings.json.c_str());
    }
    if (!_settings.sol.empty()) {
        if (!can_write_beside(_settings.sol, why)) {
            error = _settings.sol + ": cannot write the solution file (" + why + ")";
            return false;
        }
        std::remove(_settings.sol.c_str());
    }
    return true;
}

// Returns true only when the plan differs from the one held. The text is built here, once per new
// plan, and _plan_saved is cleared so that the next save writes it.
bool Run_Record::take_best(const Feasible_Best& best) {
    // An equal plan found earlier replaces the record: the record's origin
    // tells the plans apart.
    if (!best.found() ||
        (_has_plan && best.fitness() == _plan_fitness && best.trial() == _plan_trial &&
         best.generation() == _plan_generation && best.island() == _plan_island))
        return false;
    _has_plan = true;
    _plan_saved = false;
    _plan_fitness = best.fitness();
    _plan_trial = best.trial();
    _plan_generation = best.generation();
    _plan_island = best.island();
    _plan_text = sol_text(plan_of(best.solution()), _settings.integral);
    return true;
}

bool Run_Record::save_due() const {
    return Clock::now() - _last_save >= std::chrono::duration<double>(_settings.interval);
}

void Run_Record::update(const Feasible_Best& best, const Trial_Table::Row& row, bool now) {
    // Kept for the statistics even when no file takes them.
    _table.put(row);
    // Stays set when the interval has not passed, so the row is written by a later call.
    if (keeps_rows())
        _dirty = true;
    if (!now && !save_due())
        return;
    // A look that finds nothing new also waits its interval: the plan's
    // text is not rebuilt at every generation.
    _last_save = Clock::now();
    if (take_best(best))
        _dirty = true;
    if (!_dirty)
        return;
    std::string error;
    // The warning is given once per run, so a full disk does not repeat it at every interval.
    if (!save(best, error) && !_warned) {
        std::fprintf(stderr, "vrp-solve: warning: %s; the old file is kept\n", error.c_str());
        _warned = true;
    }
}

// Every file is tried; the first failure is the one reported.
bool Run_Record::save(const Feasible_Best& best, std::string& error) {
    // Set here as well as in update() because finish() calls this directly.
    _last_save = Clock::now();
    _dirty = false;
    bool ok = true;
    auto failed = [&](const std::string& file, const char* what, const std::string& why) {
        // `ok` is tested before it is cleared, which keeps the first message when several files
        // fail.
        if (ok)
            error = file + ": cannot write " + what + " (" + why + ")";
        ok = false;
    };
    std::string why;
    // The solution file is written only when its plan has not been saved yet. After a failure
    // _plan_saved stays false, so the next save tries again. The table and the document are
    // rewritten in full at each save.
    if (!_settings.sol.empty() && _has_plan && !_plan_saved) {
        if (write_file_atomically(_settings.sol, _plan_text, why))
            _plan_saved = true;
        else
            failed(_settings.sol, "the solution file", why);
    }
    if (!_settings.csv.empty() && !_table.save(why))
        failed(_settings.csv, "the per-trial table", why);
    if (!_settings.json.empty() && !write_file_atomically(_settings.json, json_text(best), why))
        failed(_settings.json, "the run's document", why);
    return ok;
}

bool Run_Record::finish(const Feasible_Best& best, std::string& error) {
    // Ignores the interval: an update that returned early may not have looked at the latest best
    // plan.
    take_best(best);
    // save() writes no solution file without a plan, so a file left at this path would not belong
    // to this run.
    if (!_has_plan && !_settings.sol.empty())
        std::remove(_settings.sol.c_str());
    return save(best, error);
}

// The settings text is inserted as it is, so it must already be valid JSON members without a
// trailing comma. The best plan comes from `best`, not from the stored plan text.
std::string Run_Record::json_text(const Feasible_Best& best) const {
    std::string doc = "{\n  " + _settings.json_settings + ",\n  \"trials_run\": [";
    const std::vector<Trial_Table::Row>& rows = _table.rows();
    for (std::size_t i = 0; i < rows.size(); i++)
        doc += std::string(i == 0 ? "\n    " : ",\n    ") + json_row(rows[i], _settings.integral);
    // Without rows the array closes on the same line, as "[]".
    doc += rows.empty() ? "],\n" : "\n  ],\n";
    doc += "  \"statistics\": " + json_statistics(statistics_of(rows), _settings.integral) + ",\n";
    if (!best.found())
        return doc + "  \"best\": null\n}\n";
    const Plan plan = plan_of(best.solution());
    // best.time() is in microseconds here: 2500000 / 1e6 is written as 2.500.
    doc += "  \"best\": {\"cost\": " + format_cost(plan.cost, _settings.integral) +
           ", \"trial\": " + std::to_string(best.trial()) +
           ", \"generation\": " + std::to_string(best.generation()) +
           ", \"time_s\": " + seconds(static_cast<double>(best.time()) / 1e6) + ", \"routes\": [";
    for (std::size_t k = 0; k < plan.routes.size(); k++) {
        doc += k == 0 ? "\n    [" : ",\n    [";
        for (std::size_t i = 0; i < plan.routes[k].size(); i++)
            doc += (i == 0 ? "" : ", ") + std::to_string(plan.routes[k][i]);
        doc += "]";
    }
    return doc + "\n  ]}\n}\n";
}

} // namespace Varlo
