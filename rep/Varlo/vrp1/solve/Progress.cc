/*
 * Follows the generation counts reported during a trial and turns them, with the solver's best
 * feasible plan, into progress and summary lines. begin_trial resets the state, reported updates a
 * count and writes a line when the interval has passed, and end_trial adds a closing line if the
 * best plan has changed since. The state kept about the last line serves both the rate and that
 * final comparison. The trial-end functions use none of this state and work from finished table
 * rows.
 */
#include "solve/Progress.hh"

#include <algorithm>

#include "pro/Solver.hh"
#include "solve/Plan.hh"

namespace Varlo {

// There is at least one counter even when `processes` is zero or negative. _last_line copies
// _start, so _start must stay declared before it.
Progress::Progress(const Settings& settings, std::FILE* out)
    : _settings(settings), _out(out), _trial(0),
      _generations(static_cast<std::size_t>(settings.processes > 0 ? settings.processes : 1), 0),
      _start(Clock::now()), _last_line(_start), _generations_at_last_line(0),
      _line_found(false), _line_fitness(0.0) {}

void Progress::begin_trial(unsigned int trial) {
    _trial = trial;
    // reported() only ever raises a count, so counts left from a longer trial would hide the first
    // generations of this one.
    std::fill(_generations.begin(), _generations.end(), 0);
    _start = Clock::now();
    _last_line = _start;
    _generations_at_last_line = 0;
    _line_found = false;
}

// Added up in a wider type, because the sum over many islands can exceed what one 32-bit counter
// holds.
unsigned long long Progress::generations() const {
    unsigned long long total = 0;
    for (uint32 g : _generations)
        total += g;
    return total;
}

// With four processes, entries 1 to 3 are checked; entry 0 would stay at zero and the answer would
// never become true. A `count` of 0 is reached at once.
bool Progress::every_island_reached(uint32 count) const {
    // Process 0 coordinates and runs no generations when there are islands.
    const std::size_t first = _generations.size() > 1 ? 1 : 0;
    for (std::size_t i = first; i < _generations.size(); i++)
        if (_generations[i] < count)
            return false;
    return true;
}

void Progress::reported(const Solver& solver, int island, uint32 generation) {
    // A report that is late or repeated cannot lower a count, and an island number outside the
    // table is ignored. Counting comes before the quiet test because generations() and
    // every_island_reached() need the counts even when no lines are written.
    if (island >= 0 && static_cast<std::size_t>(island) < _generations.size() &&
        generation > _generations[island])
        _generations[island] = generation;
    if (_settings.quiet)
        return;
    const Clock::time_point now = Clock::now();
    const double since_line = std::chrono::duration<double>(now - _last_line).count();
    // The wait is measured from the last line actually written, so a long gap between reports
    // gives one line afterwards, not several to catch up.
    if (since_line < _settings.interval)
        return;
    write_line(solver, now);
}

void Progress::end_trial(const Solver& solver) {
    const Feasible_Best& best = solver.feasible_best_trial();
    // The fitness values are compared exactly: _line_fitness is a copy taken at the last line, so
    // an unchanged best is equal to the last bit.
    if (_settings.quiet || !best.found() || (_line_found && best.fitness() == _line_fitness))
        return;
    write_line(solver, Clock::now());
}

void Progress::write_line(const Solver& solver, Clock::time_point now) {
    const double since_line = std::chrono::duration<double>(now - _last_line).count();
    const unsigned long long done = generations();
    const double rate =
        since_line > 0.0 ? static_cast<double>(done - _generations_at_last_line) / since_line : 0.0;
    const double elapsed = std::chrono::duration<double>(now - _start).count();
    std::fprintf(_out, "%s\n", line(solver, elapsed, rate).c_str());
    // A stream sent to a file or pipe may be buffered, and the line would otherwise appear late.
    std::fflush(_out);
    _last_line = now;
    _generations_at_last_line = done;
    const Feasible_Best& best = solver.feasible_best_trial();
    _line_found = best.found();
    _line_fitness = best.fitness();
}

std::string Progress::line(const Solver& solver, double elapsed, double rate) const {
    char head[96], tail[48];
    std::snprintf(head, sizeof head, "vrp-solve: trial %u at %.1f s: ", _trial, elapsed);
    std::snprintf(tail, sizeof tail, ", %.0f gen/s", rate);
    const Feasible_Best& best = solver.feasible_best_trial();
    if (!best.found())
        return std::string(head) + "no feasible plan yet" + tail;
    // The cost is recomputed from the routes, since the fitness also contains service times.
    const double cost = plan_of(best.solution()).cost;
    std::string text = std::string(head) + "best feasible " + format_cost(cost, _settings.integral);
    if (_settings.has_best_known)
        text += ", gap " + format_gap(cost, _settings.best_known) + "%";
    return text + tail;
}

std::string trial_end_text(Trial_End end, const Trial_Limits& limits) {
    char text[128];
    switch (end) {
    case Trial_End::generations:
        std::snprintf(text, sizeof text, "generation count (%lu)",
                      static_cast<unsigned long>(limits.generations));
        return text;
    case Trial_End::time_limit:
        std::snprintf(text, sizeof text, "time limit (%g s)", limits.time_limit);
        return text;
    case Trial_End::stagnation:
        std::snprintf(text, sizeof text,
                      "stagnation (%lu generations without a better feasible plan)",
                      static_cast<unsigned long>(limits.stagnation));
        return text;
    case Trial_End::best_known:
        return "best known cost reached";
    case Trial_End::signal:
        return "signal";
    case Trial_End::running:
        break;
    }
    // Reached for `running`, the one case that leaves the switch without returning.
    return "still running";
}

std::string trial_ended_line(const Trial_Table::Row& row, const Trial_Limits& limits,
                             bool integral) {
    char head[256];
    std::snprintf(head, sizeof head, "vrp-solve: trial %u ended: %s; %llu generations in %.2f s, ",
                  row.trial, trial_end_text(row.end, limits).c_str(), row.generations,
                  row.trial_time);
    if (!row.feasible)
        return std::string(head) + "no feasible plan";
    std::string line = std::string(head) + "best feasible " + format_cost(row.cost, integral);
    if (row.has_gap)
        line += ", gap " + format_gap(row.cost, row.best_known) + "%";
    return line;
}

// Counts the rows once for each reason, in a fixed order, so the text does not depend on the order
// in which trials ended. Reasons with no trial are left out.
std::string trial_ends_line(const std::vector<Trial_Table::Row>& rows, const Trial_Limits& limits) {
    const Trial_End order[] = {Trial_End::best_known,  Trial_End::stagnation, Trial_End::time_limit,
                               Trial_End::generations, Trial_End::signal,     Trial_End::running};
    std::string line;
    for (Trial_End end : order) {
        std::size_t count = 0;
        for (const Trial_Table::Row& row : rows)
            count += row.end == end ? 1 : 0;
        if (count > 0)
            line += (line.empty() ? "" : ", ") + std::to_string(count) + " " +
                    trial_end_text(end, limits);
    }
    return "vrp-solve: trials ended: " + line;
}

} // namespace Varlo
