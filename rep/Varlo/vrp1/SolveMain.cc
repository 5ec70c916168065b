// vrp-solve: the skeleton driven the way routing researchers run a solver.
// One instance (VRPLIB or the program's format) and options in; the best
// feasible plan out in the CVRPLIB solution format, a row per trial, progress
// lines, and everything found so far kept when a signal ends the run.
#include <mpi.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>

#include "Quorra/fatal.hh"
#include "Quorra/memory.hh"
#include "Quorra/netstream.hh"
#include "Varlo.hh"
#include "pro/Run_Control.hh"
#include "solve/Default_Config.hh"
#include "solve/Instance.hh"
#include "solve/Options.hh"
#include "solve/Plan.hh"
#include "solve/Progress.hh"
#include "solve/Seeds.hh"

using namespace Varlo;

namespace {

const int kStatusBadInput = 2;
const int kStatusNoFeasiblePlan = 3;

int g_rank = 0;
std::string g_config_name;

// What the skeleton writes on standard output (a line break per random
// tour, the state blocks) is not this program's output.
class Null_Buffer : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

int processes_in_run() {
    int processes = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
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
    fail(kStatusBadInput, g_config_name + ": " + operation + ": check \"" + condition + "\" failed");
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

std::string read_config_text(const Solve_Options& options) {
    if (options.config.empty()) {
        g_config_name = std::string("built-in configuration (") + default_config_name() + ")";
        return default_config_text();
    }
    g_config_name = options.config;
    std::ifstream in(options.config);
    std::ostringstream text;
    if (!in.is_open() || !(text << in.rdbuf()))
        fail(kStatusBadInput, options.config + ": cannot read the configuration");
    return text.str();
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
    MPI_Bcast(&seed, 1, MPI_UINT64_T, 0, MPI_COMM_WORLD);
    return seed;
}

bool shared_ok(bool ok) {
    int value = ok ? 1 : 0;
    MPI_Bcast(&value, 1, MPI_INT, 0, MPI_COMM_WORLD);
    return value != 0;
}

int shared_stop_signal() {
    int local = Run_Control::stop_signal(), any = 0;
    MPI_Allreduce(&local, &any, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    return any;
}

// The output files of process 0, replaced at the start so that a stale
// result is never taken for this run's.
struct Outputs {
    Trial_Table table;
    bool has_table = false;
    std::string sol;
};

bool open_outputs(const Solve_Options& options, bool integral, Outputs& out, std::string& error) {
    if (!options.csv.empty()) {
        if (!out.table.open(options.csv, integral)) {
            error = options.csv + ": cannot write the per-trial table";
            return false;
        }
        out.has_table = true;
    }
    if (!options.sol.empty()) {
        std::FILE* f = std::fopen(options.sol.c_str(), "w");
        if (f == nullptr) {
            error = options.sol + ": cannot write the solution file";
            return false;
        }
        std::fclose(f);
        out.sol = options.sol;
    }
    return true;
}

struct Run_Setting {
    std::uint64_t seed = 0;
    bool integral = false;
    bool has_best_known = false;
    double best_known = 0.0;
};

Trial_Table::Row trial_row(const Solver& solver, const Progress& progress, const Run_Setting& run) {
    Trial_Table::Row row;
    row.trial = solver.current_trial();
    row.seed = run.seed;
    row.trial_time = static_cast<double>(solver.time_spent_trial()) / 1e6;
    row.generations = progress.generations();
    const Feasible_Best& best = solver.feasible_best_trial();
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

// The run's answer on process 0; returns the exit status before signals.
int final_answer(const Solver& solver, const Outputs& out, const Run_Setting& run, bool quiet) {
    const Feasible_Best& best = solver.feasible_best_global();
    if (!best.found()) {
        if (!out.sol.empty())
            std::remove(out.sol.c_str());
        std::fprintf(stderr, "vrp-solve: no feasible plan found\n");
        return kStatusNoFeasiblePlan;
    }
    const Plan plan = plan_of(best.solution());
    const std::string text = sol_text(plan, run.integral);
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    if (!out.sol.empty()) {
        std::FILE* f = std::fopen(out.sol.c_str(), "w");
        const bool written = f != nullptr && std::fputs(text.c_str(), f) >= 0;
        if (f == nullptr || std::fclose(f) != 0 || !written) {
            std::fprintf(stderr, "vrp-solve: error: %s: cannot write the solution file\n",
                         out.sol.c_str());
            return kStatusBadInput;
        }
    }
    if (!quiet) {
        std::string gap =
            run.has_best_known ? ", gap " + format_gap(plan.cost, run.best_known) + "%" : "";
        std::fprintf(stderr,
                     "vrp-solve: best feasible plan: cost %s, %zu routes%s (trial %u, "
                     "generation %lu, %.2f s)\n",
                     format_cost(plan.cost, run.integral).c_str(), plan.routes.size(), gap.c_str(),
                     best.trial(), static_cast<unsigned long>(best.generation()),
                     static_cast<double>(best.time()) / 1e6);
    }
    return 0;
}

void start_line(const Instance_Info& info, const Problem& pbm, int processes,
                const Run_Setting& run) {
    std::string known = "no best known cost";
    if (run.has_best_known)
        known = "best known " + format_cost(run.best_known, false) +
                (info.best_known_source.empty() ? "" : " (" + info.best_known_source + ")");
    const std::string workers = processes < 2 ? "1 process"
                                              : std::to_string(processes) + " processes (" +
                                                    std::to_string(processes - 1) + " islands)";
    std::fprintf(stderr,
                 "vrp-solve: %s: %d customers, capacity %d, %d route slots, %s; %s; "
                 "seed %llu\n",
                 info.name.c_str(), pbm.nCustomers(), pbm.capacity(), pbm.route_slots(),
                 known.c_str(), workers.c_str(), static_cast<unsigned long long>(run.seed));
}

// Runs the trials one by one until all are done or a signal asks to stop;
// returns that signal (0 when none).
int run_trials(Solver& solver, unsigned int trials, uint32 generations, Progress& progress,
               Outputs& out, const Run_Setting& run) {
    for (unsigned int t = 1; t <= trials; t++) {
        progress.begin_trial(t);
        solver.run(generations);
        const int signal = shared_stop_signal();
        if (signal != 0)
            return signal;
        if (g_rank == 0 && out.has_table && !out.table.write(trial_row(solver, progress, run)))
            std::fprintf(stderr, "vrp-solve: error: the row of trial %u could not be written\n", t);
    }
    return 0;
}

int solve(Solver& solver, const Solve_Options& options, uint32 generations, Outputs& out,
          const Run_Setting& run, int processes) {
    Run_Control control;
    control.time_limit(options.time_limit);
    if (run.has_best_known)
        control.feasible_target(fitness_of_feasible_cost(solver.pbm(), run.best_known + 0.005));
    Progress::Settings settings;
    settings.interval = options.progress;
    settings.quiet = options.quiet;
    settings.has_best_known = run.has_best_known;
    settings.best_known = run.best_known;
    settings.integral = run.integral;
    settings.processes = processes;
    Progress progress(settings);
    if (g_rank == 0)
        control.observer(&progress);
    solver.control(&control);
    seed_generators(process_seed(run.seed, g_rank));

    const int signal = run_trials(solver, options.trials, generations, progress, out, run);
    int status = 0;
    if (g_rank == 0) {
        if (signal != 0)
            std::fprintf(stderr,
                         "vrp-solve: stopped by signal %d in trial %u; the rows of the "
                         "finished trials are kept\n",
                         signal, solver.current_trial());
        status = final_answer(solver, out, run, options.quiet);
        if (signal != 0)
            status = 128 + signal;
    }
    MPI_Bcast(&status, 1, MPI_INT, 0, MPI_COMM_WORLD);
    solver.control(nullptr);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    // Storage that cannot be had is status 255 with message 7, never an abort.
    end_on_exhausted_memory();
    NetStream::init(argc, argv);
    // From the start: a signal during start-up ends the first trial at once.
    install_signal_handlers();
    MPI_Comm_rank(MPI_COMM_WORLD, &g_rank);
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

    Problem pbm;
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
    std::istringstream config(read_config_text(options));
    Operator_Pool pool(pbm);
    SetUpParams cfg(pool);
    config >> cfg;
    cfg.check_runnable();
    cfg.independent_runs(options.trials);
    const uint32 generations = generations_per_trial(options, cfg);

    Outputs out;
    std::string error;
    const bool opened = g_rank != 0 || open_outputs(options, run.integral, out, error);
    if (!shared_ok(opened))
        fail(kStatusBadInput, error);

    run.seed = shared_seed(options);
    if (g_rank == 0) {
        start_line(info, pbm, processes, run);
        warn_if_no_plan_can_be_feasible(pbm);
    }

    Null_Buffer null_buffer;
    std::streambuf* const standard_output = std::cout.rdbuf(&null_buffer);
    int status = 0;
    if (processes < 2) {
        Solver_Seq solver(pbm, cfg);
        status = solve(solver, options, generations, out, run, processes);
        NetStream::finalize();
    } else {
        Solver_Lan solver(pbm, cfg, argc, argv);
        status = solve(solver, options, generations, out, run, processes);
    }
    std::cout.rdbuf(standard_output);
    return status;
}
