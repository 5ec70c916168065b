// The program's entry: finds Config.cfg beside the executable, reads the
// skeleton configuration and the instance it names, runs every trial and,
// on process 0, prints the final report and writes the results file.
#include <mpi.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "Quorra/Quorra.hh"
#include "Quorra/netstream.hh"
#include "Varlo.hh"

using namespace Varlo;

namespace {

const std::size_t path_size = 200;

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

// The executable's own path: argv[0] when it names a directory, otherwise
// (found through PATH) the kernel's link to the running image.
std::string executable_path(const char* argv0) {
    if (argv0 != nullptr && std::strchr(argv0, '/') != nullptr)
        return argv0;
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer - 1)
        fail("cannot find the directory of the executable");
    buffer[n] = '\0';
    return buffer;
}

bool is_directory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The run's file names, each relative to the executable's directory.
class RunPaths {
    char path[path_size];
    std::size_t len;

public:
    explicit RunPaths(const char* argv0) {
        std::string exe = executable_path(argv0);
        if (!get_path(exe.c_str(), path, path_size))
            fail("the directory of the executable does not fit in " +
                 std::to_string(path_size - 1) + " characters: " + exe);
        len = std::strlen(path);
    }

    // The directory followed by `name`; fails when the whole does not fit.
    const char* with(const std::string& name, const char* what) {
        if (len + name.size() >= path_size)
            fail(std::string("the path of ") + what + " does not fit in " +
                 std::to_string(path_size - 1) + " characters: " +
                 std::string(path, len) + name);
        std::memcpy(path + len, name.c_str(), name.size() + 1);
        return path;
    }

    // Reads line `number` of Config.cfg and gives its full path.
    const char* next_line(std::istream& f, int number, const char* what) {
        std::string line;
        if (!std::getline(f, line))
            fail("Config.cfg has no line " + std::to_string(number) + " (" + what + ")");
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            fail("line " + std::to_string(number) + " of Config.cfg (" + what + ") is empty");
        return with(line, what);
    }
};

void open_input(std::ifstream& stream, const char* file, int message) {
    if (!is_directory(file))
        stream.open(file);
    if (!stream.is_open() || !stream.good())
        show_message(message);
}

// The results table on process 0; false when it could not be written whole.
bool write_results(const char* file, Solver& solver) {
    std::ofstream fexit(file, std::ios::out | std::ios::trunc);
    if (!fexit.is_open())
        return false;
    fexit << solver.userstatistics();
    fexit.close();
    return !fexit.fail();
}

void final_report(Solver& solver, const std::string& results, bool distributed) {
    solver.show_state();
    Solution best = solver.global_best_solution();
    std::cout << "Solucion: " << best << " Fitness: " << best.fitness();
    if (!write_results(results.c_str(), solver)) {
        std::cout << std::endl << message_text(2) << std::endl << std::endl << " " << std::endl;
        // The islands may still be finishing: take the whole run down, not just this process.
        if (distributed)
            MPI_Abort(MPI_COMM_WORLD, 255);
        std::exit(-1);
    }
    std::cout << std::endl << std::endl
              << " :( ---------------------- THE END --------------- :) " << std::endl;
}

} // namespace

int main(int argc, char** argv) {
    clear_screen();

    RunPaths paths(argc > 0 ? argv[0] : nullptr);
    std::ifstream f;
    open_input(f, paths.with("Config.cfg", "Config.cfg"), 2);

    std::ifstream f1;
    open_input(f1, paths.next_line(f, 1, "skeleton configuration file"), 2);

    std::ifstream f2;
    const char* instance_file = paths.next_line(f, 2, "instance file");
    std::string instance_name = instance_file;
    open_input(f2, instance_file, 9);
    // Checked now so that a long run cannot end without a place for its results.
    const std::string results = paths.next_line(f, 3, "results file");

    Problem pbm;
    std::string error;
    if (!pbm.read(f2, instance_name.c_str(), error))
        fail(error);

    Operator_Pool pool(pbm);
    SetUpParams cfg(pool);
    f1 >> cfg;

    // A lone process has no islands to coordinate: it runs the trials itself.
    NetStream::init(argc, argv);
    int processes = 1;
    MPI_Comm_size(MPI_COMM_WORLD, &processes);
    if (processes < 2) {
        Solver_Seq solver(pbm, cfg);
        solver.run();
        final_report(solver, results, false);
        NetStream::finalize();
        return 0;
    }

    Solver_Lan solver(pbm, cfg, argc, argv);
    solver.run();
    if (solver.pid() == 0)
        final_report(solver, results, true);
    return 0;
}
