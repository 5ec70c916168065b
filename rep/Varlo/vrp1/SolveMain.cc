// vrp-solve: the skeleton driven the way routing researchers run a solver.
// One instance (VRPLIB or the program's format) and options in; the best
// feasible plan out in the CVRPLIB solution format, a row per trial, progress
// lines, and everything found so far kept when a signal ends the run.
#include <mpi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "Quorra/Messages.hh"
#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/netstream.hh"
#include "Varlo.hh"
#include "pro/Mpi_Checked.hh"
#include "pro/Run_Control.hh"
#include "solve/Config_Check.hh"
#include "solve/Default_Config.hh"
#include "solve/Input_File.hh"
#include "solve/Instance.hh"
#include "solve/Options.hh"
#include "solve/Plan.hh"
#include "solve/Progress.hh"
#include "solve/Run_Record.hh"
#include "solve/Seeds.hh"

using namespace Varlo;

namespace {

const int kStatusBadInput = 2;
const int kStatusNoFeasiblePlan = 3;
const int kStatusOutputLost = 4;

int g_rank = 0;
std::chrono::steady_clock::time_point g_started;
const double kStartAllowance = 0.5; // seconds
std::string g_config_name;
// The configuration that runs, as the start line, the summary and the JSON name it.
std::string g_config_described;

// What the skeleton writes on standard output (a line break per random
// tour, the state blocks) is not this program's output.
class Null_Buffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

int processes_in_run() {
    int processes = 1;
    MPI_CHECKED(MPI_Comm_size(MPI_COMM_WORLD, &processes));
    return processes;
}

// Every process meets the same bad input; only process 0 says so.
[[noreturn]] void fail(int status, const std::string& what) {
    if (g_rank == 0)
        std::fprintf(stderr, "vrp-solve: error: %s\n", what.c_str());
    std::fflush(stdout);
    NetStream::finalize();
    std::exit(status);
}

// The configuration reader's refusals, reported as bad input of this program.
// Every process reads the same text and meets the same refusal, so all of
// them leave MPI together: an exit without it lets the launcher report a
// status of its own.
void config_refused(const char*, const char* operation, const char* condition) {
    fail(kStatusBadInput,
         g_config_described + ": " + operation + ": check \"" + condition + "\" failed");
}

// Standard output holds the plan (and is silenced while the run goes): a
// numbered message is an error line like the others. Allocates nothing.
void message_to_standard_error(int value) {
    std::fprintf(stderr, "vrp-solve: error: %s (message %d)\n", message_text(value), value);
    std::fflush(stdout);
}

void on_stop_signal(int signal) { Run_Control::request_stop(signal); }

// Signals keep coming after the first: a terminal sends Ctrl-C to the whole
// process group and the launcher passes it on once more, so a repeat must
// not end the process before it has written what it found.
void install_signal_handlers() {
    struct sigaction action = {};
    action.sa_handler = on_stop_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of standard output that has gone is a failed write (status
    // 4, with a message), not a silent death.
    std::signal(SIGPIPE, SIG_IGN);
}

void warn_if_no_plan_can_be_feasible(const Problem& pbm) {
    for (int i = 1; i <= pbm.nCustomers(); i++)
        if (pbm.demand(i) > pbm.capacity()) {
            std::fprintf(stderr,
                         "vrp-solve: warning: customer %d's demand %d exceeds the capacity "
                         "%d; no plan can be feasible\n",
                         i, pbm.demand(i), pbm.capacity());
            return;
        }
    if (!pbm.demand_fits_route_slots())
        std::fprintf(stderr,
                     "vrp-solve: warning: total demand %lld exceeds %d routes of capacity %d; "
                     "no plan found can be feasible (see --vehicles)\n",
                     pbm.total_demand(), pbm.route_slots(), pbm.capacity());
}

// A file that is not a configuration is refused before the reader, which
// would skip what it does not know and run on whatever numbers remain.
std::string read_config_text(const Solve_Options& options, int customers) {
    if (options.config.empty()) {
        const Builtin_Config& chosen = default_config_for(customers);
        g_config_name = chosen.name;
        g_config_described =
            std::string(chosen.name) + " (built in" +
            (chosen.up_to > 0 ? ", for up to " + std::to_string(chosen.up_to) + " customers"
                              : "") +
            ")";
        return chosen.text;
    }
    g_config_described = options.config;
    g_config_name = options.config;
    // A configuration is a few hundred bytes; a megabyte is none.
    std::string text, why, error;
    if (!read_input_file(options.config, 1u << 20, text, why))
        fail(kStatusBadInput, options.config + ": cannot read the configuration (" + why + ")");
    if (!check_config_text(text, options.config, error))
        fail(kStatusBadInput, error);
    return text;
}

uint32 generations_per_trial(const Solve_Options& options, const SetUpParams& cfg) {
    if (options.has_generations)
        return options.generations;
    if (options.time_limit > 0)
        return std::numeric_limits<uint32>::max();
    return cfg.nb_evolution_steps();
}

// Process 0 decides; every process gets the same value.
std::uint64_t shared_seed(const Solve_Options& options) {
    std::uint64_t seed = options.has_seed ? options.seed : clock_seed();
    MPI_CHECKED(MPI_Bcast(&seed, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD));
    return seed;
}

bool shared_ok(bool ok) {
    int value = ok ? 1 : 0;
    MPI_CHECKED(MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD));
    return value != 0;
}

int shared_stop_signal() {
    int local = Run_Control::stop_signal(), any = 0;
    MPI_CHECKED(MPI_Allreduce(&local, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD));
    return any;
}

struct Run_Setting {
    std::uint64_t seed = 0;
    bool integral = false;
    bool has_best_known = false;
    double best_known = 0.0;
    bool has_initial = false;
    bool quiet = false;
};

// Each better feasible plan of the trial, as process 0 sees it come: after
// every generation alone, after every report on a coordinator. An island
// may report a plan found before one already taken from another: the later
// and dearer one was never the trial's best, so the steps stay a staircase.
class Trial_History {
public:
    void clear() { _steps.clear(); }
    void take(const Feasible_Best& best) {
        if (!best.found())
            return;
        const double time = static_cast<double>(best.time()) / 1e6;
        const bool same_cost = !_steps.empty() && best.fitness() == _fitness;
        if (same_cost && _steps.back().time == time &&
            _steps.back().generation == best.generation())
            return;
        Trial_Table::Row::Improvement step;
        step.time = time;
        step.cost = same_cost ? _steps.back().cost : plan_of(best.solution()).cost;
        step.generation = best.generation();
        // The same cost found on another island: the record names that one.
        if (same_cost)
            _steps.pop_back();
        while (!_steps.empty() && _steps.back().time >= step.time)
            _steps.pop_back();
        _fitness = best.fitness();
        _steps.push_back(step);
    }
    const std::vector<Trial_Table::Row::Improvement>& steps() const { return _steps; }

private:
    double _fitness = 0.0;
    std::vector<Trial_Table::Row::Improvement> _steps;
};

// The row of the current trial as it stands, seeded from its own seed.
Trial_Table::Row trial_row(const Solver& solver, const Progress& progress,
                           Trial_History& history, const Run_Setting& run, bool interrupted) {
    Trial_Table::Row row;
    row.trial = solver.current_trial();
    row.seed = trial_seed(run.seed, row.trial);
    row.trial_time = static_cast<double>(solver.time_spent_trial()) / 1e6;
    row.generations = progress.generations();
    row.interrupted = interrupted;
    const Feasible_Best& best = solver.feasible_best_trial();
    history.take(best);
    row.history = history.steps();
    if (best.found()) {
        const Plan plan = plan_of(best.solution());
        row.feasible = true;
        row.cost = plan.cost;
        row.routes = plan.routes.size();
        row.has_gap = run.has_best_known;
        row.best_known = run.best_known;
        row.generation_found = best.generation();
        row.time_found = static_cast<double>(best.time()) / 1e6;
    }
    return row;
}

// What process 0 watches while a trial runs: the progress lines, and the
// files kept up to date with the run's best (at once when a stop is asked
// for, so the plan is on disk before a launcher tears the group down).
class Run_Watch : public Run_Observer {
public:
    Run_Watch(Progress& progress, Run_Record& record, const Run_Setting& run)
        : _progress(progress), _record(record), _run(run), _saved_at_stop(false) {}

    void begin_trial(unsigned int trial) {
        _progress.begin_trial(trial);
        _history.clear();
    }

    void reported(const Solver& solver, int island, uint32 generation) override {
        _progress.reported(solver, island, generation);
        _history.take(solver.feasible_best_trial());
        const bool stopping = Run_Control::stop_requested() && !_saved_at_stop;
        _saved_at_stop = _saved_at_stop || stopping;
        if (!stopping && !_record.save_due())
            return;
        _record.update(solver.feasible_best_global(), row(solver, true), true);
    }

    Trial_Table::Row row(const Solver& solver, bool interrupted) {
        return trial_row(solver, _progress, _history, _run, interrupted);
    }
    const Progress& progress() const { return _progress; }
    void end_trial(const Solver& solver) { _progress.end_trial(solver); }

private:
    Progress& _progress;
    Run_Record& _record;
    const Run_Setting& _run;
    Trial_History _history;
    bool _saved_at_stop;
};

// Why the trial that has just ended did: a signal, else the first rule the
// deciding process acted on. An island ends by itself only at its generation
// count or at its time limit, which its coordinator may not have seen pass.
Trial_End trial_end(const Run_Control& control, int signal, bool every_island_at_count) {
    if (signal != 0)
        return Trial_End::signal;
    if (control.ended() != Trial_End::running)
        return control.ended();
    if (control.time_limit() > 0.0 && !every_island_at_count)
        return Trial_End::time_limit;
    return Trial_End::generations;
}

// Standard output is the answer: a write that fails is an error.
bool print_plan(const std::string& text) {
    const bool written = std::fputs(text.c_str(), stdout) >= 0;
    return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}

// The run's answer on process 0; returns the exit status before signals.
int final_answer(const Solver& solver, Run_Record& record, const Run_Setting& run,
                 const Trial_Limits& limits, bool quiet) {
    const Feasible_Best& best = solver.feasible_best_global();
    std::string error;
    const bool saved = record.finish(best, error);
    if (!saved)
        std::fprintf(stderr, "vrp-solve: error: %s\n", error.c_str());
    if (!quiet && record.rows().size() > 1) {
        std::fprintf(stderr, "vrp-solve: %s\n",
                     statistics_line(statistics_of(record.rows()), run.integral).c_str());
        std::fprintf(stderr, "%s\n", trial_ends_line(record.rows(), limits).c_str());
    }
    if (!best.found()) {
        std::fprintf(stderr, "vrp-solve: no feasible plan found\n");
        return saved ? kStatusNoFeasiblePlan : kStatusOutputLost;
    }
    const Plan plan = plan_of(best.solution());
    if (!print_plan(sol_text(plan, run.integral))) {
        std::fprintf(stderr, "vrp-solve: error: standard output: %s\n", std::strerror(errno));
        return kStatusOutputLost;
    }
    if (!quiet) {
        std::string gap =
            run.has_best_known ? ", gap " + format_gap(plan.cost, run.best_known) + "%" : "";
        std::fprintf(stderr,
                     "vrp-solve: best feasible plan: cost %s, %zu routes%s (trial %u, "
                     "generation %lu, %.2f s; %s)\n",
                     format_cost(plan.cost, run.integral).c_str(), plan.routes.size(), gap.c_str(),
                     best.trial(), static_cast<unsigned long>(best.generation()),
                     static_cast<double>(best.time()) / 1e6, g_config_name.c_str());
    }
    return saved ? 0 : kStatusOutputLost;
}

void start_line(const Instance_Info& info, const Problem& pbm, int processes,
                const Run_Setting& run) {
    std::string known = "no best known cost";
    if (run.has_best_known)
        known = "best known " + format_cost(run.best_known, false) +
                (info.best_known_source.empty() ? "" : " (" + info.best_known_source + ")");
    const std::string workers = processes < 2 ? "1 process"
                                              : std::to_string(processes) + " processes (" +
                                                    std::to_string(processes - 1) +
                                                    (processes == 2 ? " island)" : " islands)");
    std::fprintf(stderr,
                 "vrp-solve: %s: %d customers, capacity %d, %d route slots, %s; %s; "
                 "configuration %s; seed %llu\n",
                 info.name.c_str(), pbm.nCustomers(), pbm.capacity(), pbm.route_slots(),
                 known.c_str(), workers.c_str(), g_config_described.c_str(),
                 static_cast<unsigned long long>(run.seed));
}

// The first population of a trial with the initial plan in it: built as the
// solver builds its own (the same draws), then the plan takes the first place.
void run_from_initial(Solver& solver, const Solution& initial, uint32 generations) {
    Population pop(solver.pbm(), solver.setup());
    pop.initialize();
    pop.solution(0) = initial;
    pop.evaluate_parents();
    solver.run(pop, generations);
}

// A trial whose best feasible plan is one of its first population's: the
// search has not moved, which a user must hear of rather than read the
// first plan as the answer.
void warn_if_never_improved(const Solver& solver, const Run_Setting& run) {
    const Feasible_Best& best = solver.feasible_best_trial();
    if (run.quiet || !best.found() || best.generation() != 0)
        return;
    std::fprintf(stderr,
                 "vrp-solve: warning: trial %u ended without improving its first plan (cost %s); "
                 "a longer --time-limit or another --config may let the search move\n",
                 solver.current_trial(),
                 format_cost(plan_of(best.solution()).cost, run.integral).c_str());
}

// The first trial's limit: --time-limit less what start-up took beyond
// kStartAllowance, so that a run whose reading and building take seconds
// (100,000 customers) still ends within about the limit, while a small one
// keeps its whole limit. Never below a tenth of it. Later trials have the
// whole limit.
double first_trial_limit(double limit) {
    if (limit <= 0.0)
        return limit;
    const double spent =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - g_started).count();
    return std::max(0.1 * limit, limit - std::max(0.0, spent - kStartAllowance));
}

// Runs the trials one by one until all are done or a signal asks to stop;
// returns that signal (0 when none). Each trial draws from its own seed.
int run_trials(Solver& solver, const Solve_Options& options, uint32 generations,
               const Trial_Limits& limits, Run_Control& control, Run_Watch& watch,
               Run_Record& record, const Run_Setting& run, const Solution* initial) {
    for (unsigned int t = 1; t <= options.trials; t++) {
        control.time_limit(t == 1 ? first_trial_limit(options.time_limit) : options.time_limit);
        const std::uint64_t seed = trial_seed(run.seed, t);
        solver.seed([seed](int rank) { seed_generators(process_seed(seed, rank)); });
        watch.begin_trial(t);
        if (initial != nullptr)
            run_from_initial(solver, *initial, generations);
        else
            solver.run(generations);
        const int signal = shared_stop_signal();
        if (g_rank == 0) {
            watch.end_trial(solver);
            warn_if_never_improved(solver, run);
            Trial_Table::Row row = watch.row(solver, signal != 0);
            row.end =
                trial_end(control, signal, watch.progress().every_island_reached(generations));
            record.update(solver.feasible_best_global(), row, false);
            if (!options.quiet)
                std::fprintf(stderr, "%s\n", trial_ended_line(row, limits, run.integral).c_str());
        }
        if (signal != 0)
            return signal;
    }
    return 0;
}

int solve(Solver& solver, const Solve_Options& options, uint32 generations, Run_Record& record,
          const Run_Setting& run, int processes, const Solution* initial) {
    Run_Control control;
    control.time_limit(options.time_limit);
    if (run.has_best_known)
        control.feasible_target(fitness_of_feasible_cost(solver.pbm(), run.best_known + 0.005));
    // The process that sees the whole trial's best decides.
    if (g_rank == 0)
        control.stagnation(options.stagnation);
    Progress::Settings settings;
    settings.interval = options.progress;
    settings.quiet = options.quiet;
    settings.has_best_known = run.has_best_known;
    settings.best_known = run.best_known;
    settings.integral = run.integral;
    settings.processes = processes;
    Progress progress(settings);
    Run_Watch watch(progress, record, run);
    if (g_rank == 0)
        control.observer(&watch);
    solver.control(&control);

    Trial_Limits limits;
    limits.generations = generations;
    limits.time_limit = options.time_limit;
    limits.stagnation = options.stagnation;
    const int signal =
        run_trials(solver, options, generations, limits, control, watch, record, run, initial);
    int status = 0;
    if (g_rank == 0) {
        if (signal != 0)
            std::fprintf(stderr,
                         "vrp-solve: stopped by signal %d in trial %u; the rows of the "
                         "finished trials are kept\n",
                         signal, solver.current_trial());
        status = final_answer(solver, record, run, limits, options.quiet);
        if (signal != 0 && status != kStatusOutputLost)
            status = 128 + signal;
    }
    MPI_CHECKED(MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD));
    solver.control(nullptr);
    return status;
}

// --initial: the plan, checked against the instance and its route slots.
bool read_initial(const std::string& path, Solution& sol, std::string& error) {
    std::string text, why;
    if (!read_input_file(path, most_plan_bytes(sol.pbm().nCustomers()), text, why)) {
        error = path + ": cannot read the initial plan (" + why + ")";
        return false;
    }
    Plan plan;
    if (!read_plan(text, sol.pbm().nCustomers(), plan, error) || !solution_of(plan, sol, error)) {
        error = path + ": " + error;
        return false;
    }
    if (g_rank == 0 && !sol.feasible())
        std::fprintf(stderr, "vrp-solve: warning: %s: the initial plan is not feasible\n",
                     path.c_str());
    return true;
}

std::string json_settings(const Solve_Options& options, const Instance_Info& info,
                          const Problem& pbm, int processes, const Run_Setting& run) {
    auto number = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.15g", v);
        return std::string(text);
    };
    std::string s = "\"instance\": " + json_string(options.instance) +
                    ", \"name\": " + json_string(info.name) +
                    ", \"customers\": " + std::to_string(pbm.nCustomers()) +
                    ", \"capacity\": " + std::to_string(pbm.capacity()) +
                    ", \"route_slots\": " + std::to_string(pbm.route_slots()) +
                    ",\n  \"processes\": " + std::to_string(processes) +
                    ", \"seed\": " + std::to_string(run.seed) +
                    ", \"trials\": " + std::to_string(options.trials) +
                    ", \"round\": " + json_string(rounding_name(options.rounding)) +
                    ", \"config\": " +
                    json_string(g_config_name) +
                    ", \"config_built_in\": " + (options.config.empty() ? "true" : "false") +
                    ",\n  \"time_limit_s\": " + number(options.time_limit) +
                    ", \"generations\": " +
                    (options.has_generations ? std::to_string(options.generations) : "null") +
                    ", \"stagnation\": " + std::to_string(options.stagnation) +
                    ", \"initial\": " + json_string(options.initial) +
                    ", \"best_known\": " + (run.has_best_known ? number(run.best_known) : "null");
    return s;
}

} // namespace

int main(int argc, char** argv) {
    // Storage that cannot be had is status 255 with message 7, never an abort.
    end_on_exhausted_memory();
    set_message_printer(message_to_standard_error);
    NetStream::init(argc, argv);
    // The run's own start-up, after the launcher's and MPI's.
    g_started = std::chrono::steady_clock::now();
    // From the start: a signal during start-up ends the first trial at once.
    install_signal_handlers();
    MPI_CHECKED(MPI_Comm_rank(MPI_COMM_WORLD, &g_rank));
    const int processes = processes_in_run();

    Solve_Options options;
    std::string text;
    switch (parse_options(argc, argv, options, text)) {
    case Parse_Outcome::help:
        if (g_rank == 0)
            std::fputs(text.c_str(), stdout);
        std::fflush(stdout);
        NetStream::finalize();
        return 0;
    case Parse_Outcome::error:
        fail(kStatusBadInput, text + " (see --help)");
    case Parse_Outcome::run:
        break;
    }

    // Every process reads the same instance here: one matrix per host.
    Problem pbm;
    pbm.share_on_host(true);
    Instance_Info info;
    int slots = 0;
    if (!load_instance(options.instance, options.rounding, pbm, info, text,
                       !options.has_best_known) ||
        !choose_route_slots(options.vehicles, info, pbm, slots, text))
        fail(kStatusBadInput, text);
    pbm.route_slots(slots);
    Run_Setting run;
    run.integral = rounds_to_integers(options.rounding);
    run.has_best_known = options.has_best_known || info.has_best_known;
    run.best_known = options.has_best_known ? options.best_known : info.best_known;
    if (options.has_best_known)
        info.best_known_source = "--best-known";
    // The early stop looks at the feasible best (Run_Control), not at the
    // penalised one the instance's own stop condition sees.
    pbm.best_cost(-infinity());

    set_fatal_handler(config_refused);
    std::istringstream config(read_config_text(options, pbm.nCustomers()));
    Operator_Pool pool(pbm);
    SetUpParams cfg(pool);
    config >> cfg;
    cfg.for_island(g_rank);
    cfg.check_runnable();
    cfg.independent_runs(options.trials);
    const uint32 generations = generations_per_trial(options, cfg);

    Solution initial(pbm);
    run.has_initial = !options.initial.empty();
    run.quiet = options.quiet;
    std::string error;
    if (run.has_initial && !read_initial(options.initial, initial, error))
        fail(kStatusBadInput, error);

    run.seed = shared_seed(options);
    Run_Record::Settings files;
    files.sol = options.sol;
    files.csv = options.csv;
    files.json = options.json;
    files.integral = run.integral;
    files.json_settings = json_settings(options, info, pbm, processes, run);
    Run_Record record(files);
    const bool opened = g_rank != 0 || record.open(error);
    if (!shared_ok(opened))
        fail(kStatusBadInput, error);

    if (g_rank == 0) {
        start_line(info, pbm, processes, run);
        warn_if_no_plan_can_be_feasible(pbm);
    }

    Null_Buffer null_buffer;
    std::streambuf* const standard_output = std::cout.rdbuf(&null_buffer);
    int status = 0;
    if (processes < 2) {
        Solver_Seq solver(pbm, cfg);
        status = solve(solver, options, generations, record, run, processes,
                       run.has_initial ? &initial : nullptr);
        NetStream::finalize();
    } else {
        Solver_Lan solver(pbm, cfg, argc, argv);
        status = solve(solver, options, generations, record, run, processes,
                       run.has_initial ? &initial : nullptr);
    }
    std::cout.rdbuf(standard_output);
    return status;
}
