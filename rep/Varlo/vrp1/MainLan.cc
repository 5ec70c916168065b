// The program's entry: finds Config.cfg beside the executable, reads the
// skeleton configuration and the instance it names, runs every trial and,
// on process 0, prints the final report and writes the results file.
#include <mpi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "Quorra/Quorra.hh"
#include "Quorra/memory.hh"
#include "Quorra/netstream.hh"
#include "Quorra/output.hh"
#include "Varlo.hh"
#include "driver/ResultsFile.hh"
#include "driver/RunFiles.hh"
#include "pro/Hosts.hh"
#include "pro/Mpi_Checked.hh"

using namespace Varlo;

namespace {

// A start-up failure that no numbered message describes: one line, status 255.
[[noreturn]] void fail(const std::string& what) {
    std::cout.flush();
    std::cerr << "vrp: error: " << what << std::endl;
    std::exit(-1);
}

// The screen is cleared only for a person watching a terminal; a launcher's
// pipe or a log file would just receive escape codes.
void clear_screen() {
    if (isatty(STDOUT_FILENO) && std::system("clear") != 0)
        std::cout << std::flush;
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The full path of the file on line `number` of Config.cfg; fails at once otherwise.
std::string config_line(const RunFiles& files, std::istream& f, int number, const char* what) {
    std::string path, error;
    if (!files.read_line(f, number, what, path, error))
        fail(error);
    return path;
}

void open_input(std::ifstream& stream, const std::string& file, int message) {
    if (!is_directory(file.c_str()))
        stream.open(file);
    if (!stream.is_open() || !stream.good())
        show_message(message);
}

// A plan for an instance whose demand exceeds its vehicles' capacity cannot
// be feasible however long the search runs: say so once, before the run.
void warn_if_demand_exceeds_slots(const Problem& pbm) {
    if (pbm.demand_fits_route_slots())
        return;
    std::cerr << "vrp: warning: total demand " << pbm.total_demand() << " exceeds "
              << pbm.route_slots() << " routes of capacity " << pbm.capacity()
              << "; no plan found can be feasible" << std::endl;
}

// The report of process 0 in one write, so that no other process's output
// can split it: the state block, the best solution and, once the results
// table has been completed, the banner, or message 2 when it could not be
// written whole. False in that case.
bool final_report(Solver& solver, ResultsFile& results) {
    std::ostringstream report;
    report << solver.state_block();
    Solution best = solver.global_best_solution();
    report << "Solucion: " << best << " Fitness: " << best.fitness();
    const bool written = results.close();
    if (written)
        report << std::endl
               << std::endl
               << " :( ---------------------- THE END --------------- :) " << std::endl;
    else
        report << std::endl << message_text(2) << std::endl << std::endl << " " << std::endl;
    write_whole(report.str());
    return written;
}

} // namespace

int main(int argc, char** argv) {
    end_on_exhausted_memory();
    clear_screen();

    RunFiles files;
    std::string error, config_cfg;
    if (!files.locate(argc > 0 ? argv[0] : nullptr, error) ||
        !files.join("Config.cfg", "Config.cfg", config_cfg, error))
        fail(error);
    std::ifstream f;
    open_input(f, config_cfg, 2);

    std::ifstream f1;
    open_input(f1, config_line(files, f, 1, "skeleton configuration file"), 2);

    std::ifstream f2;
    const std::string instance_file = config_line(files, f, 2, "instance file");
    open_input(f2, instance_file, 9);
    // Its path is checked now, the file itself once the message passing has
    // started (only process 0 writes it).
    const std::string results = config_line(files, f, 3, "results file");

    Problem pbm;
    if (!pbm.read(f2, instance_file.c_str(), error))
        fail(error);

    Operator_Pool pool(pbm);
    SetUpParams cfg(pool);
    f1 >> cfg;

    // A lone process has no islands to coordinate: it runs the trials itself.
    NetStream::init(argc, argv);
    int processes = 1;
    MPI_CHECKED(MPI_Comm_size(MPI_COMM_WORLD, &processes));
    int rank = 0;
    MPI_CHECKED(MPI_Comm_rank(MPI_COMM_WORLD, &rank));
    if (rank == 0)
        warn_if_demand_exceeds_slots(pbm);
    memory_shared_by(processes_on_this_host(MPI_COMM_WORLD));
    ResultsFile table;
    if (processes < 2) {
        Solver_Seq solver(pbm, cfg);
        solver.seed();
        if (!table.open(results, solver.userstatistics())) {
            NetStream::finalize();
            show_message(2);
        }
        solver.run();
        bool ok = final_report(solver, table);
        NetStream::finalize();
        return ok ? 0 : 255;
    }

    bool ok = true;
    {
        Solver_Lan solver(pbm, cfg, argc, argv);
        solver.seed();
        // Before the first trial, so that a run never ends without a place for
        // its results; every process learns whether process 0 has one.
        const bool opened =
            solver.share_outcome(solver.pid() != 0 || table.open(results, solver.userstatistics()));
        if (!opened) {
            if (solver.pid() == 0)
                print_message(2);
            ok = false;
        } else {
            solver.run();
            // Every process learns whether process 0 could complete the
            // results, so a failure ends the whole run with status 255 once all
            // output has left.
            ok = solver.share_outcome(solver.pid() != 0 || final_report(solver, table));
        }
    }
    return ok ? 0 : 255;
}
