// Whole runs of the real executable under mpiexec: the final report, the
// results table, early stops, many short trials and a results file that
// cannot be written. Every run is bounded by a timeout, so a hang fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "../driver/run_dir.hh"

namespace {

const std::string data = VRP_TEST_DATA;
const int timed_out = 124;

struct Job {
    int processes = 3;
    bool synchronized = false;
    int trials = 3;
    long generations = 30;
    int population = 10;
    const char* migration = "0 1 3 1 2 5 1"; // rate 1, size 3
    int check_asynchronous = 1;
    const char* instance = "CMT01.txt";
    const char* results = "res.txt";
    // Every send waits for its receiver unless a test asks for the library's default.
    const char* environment = "UCX_RNDV_THRESH=0";
    bool display = false; // process 0 prints its state block after every report
};

std::string skeleton_config(const Job& r) {
    std::ostringstream os;
    os << "General\n"
       << r.trials << "\n"
       << r.generations << "\n"
       << r.population << "\n"
       << r.population << "\n1\n"
       << (r.display ? 1 : 0) << "\n"
       << "Selections\n1 2\n4 0\n"
       << "Intra-Operators\n0 0.8\n1 0.2\n"
       << "Inter-Operators\n"
       << r.migration << "\n"
       << "LAN-configuration\n1\n"
       << (r.synchronized ? 1 : 0) << "\n"
       << r.check_asynchronous << "\n";
    return os.str();
}


bool starts_with(const std::string& s, const std::string& prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The rows of the results table: the lines between the header and the footer.
std::vector<std::vector<std::string>> result_rows(const std::string& table) {
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines_of(table)) {
        if (line.empty() || line[0] < '0' || line[0] > '9')
            continue;
        std::vector<std::string> fields;
        std::istringstream in(line);
        std::string field;
        while (in >> field)
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

class EndToEnd : public ::testing::Test {
protected:
    RunDir dir;

    // Every send waits for its receiver (no eager buffering in UCX), so a
    // protocol that relies on the library's buffering deadlocks at once.
    int launch(const Job& r, int timeout_seconds = 120) {
        dir.install_program();
        dir.copy_in(data + "/" + r.instance, r.instance);
        dir.write("Ske.cfg", skeleton_config(r));
        dir.write("Config.cfg", std::string("Ske.cfg\n") + r.instance + "\n" + r.results + "\n");
        return dir.run(std::string("env ") + r.environment + " " VRP_MPIEXEC " -n " +
                           std::to_string(r.processes) +
                           " ./vrp",
                       timeout_seconds);
    }

    // One row per trial, numbered from 1, each with the six columns.
    void expect_complete_table(int trials) {
        const std::string table = dir.read("res.txt");
        const std::vector<std::string> lines = lines_of(table);
        ASSERT_GE(lines.size(), 4u) << table;
        EXPECT_EQ(lines[1], std::string(63, '-'));
        EXPECT_EQ(lines[2], "                   STATISTICS OF TRIALS                   \t ");
        EXPECT_EQ(lines[3], std::string(66, '-'));
        EXPECT_EQ(lines.back(), std::string(66, '-'));
        const auto rows = result_rows(table);
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(trials)) << table;
        for (int i = 0; i < trials; i++) {
            EXPECT_EQ(rows[i].size(), 6u) << table;
            EXPECT_EQ(rows[i][0], std::to_string(i + 1)) << table;
        }
    }
};

struct Mode {
    const char* name;
    int processes;
    bool synchronized;
};

const Mode modes[] = {
    {"TwoAsynchronous", 2, false}, {"TwoSynchronous", 2, true},    {"ThreeAsynchronous", 3, false},
    {"ThreeSynchronous", 3, true}, {"FiveAsynchronous", 5, false}, {"FiveSynchronous", 5, true},
};

std::string mode_name(const ::testing::TestParamInfo<Mode>& info) { return info.param.name; }
void PrintTo(const Mode& mode, std::ostream* os) { *os << mode.name; }

class EndToEndModes : public EndToEnd, public ::testing::WithParamInterface<Mode> {
protected:
    Job run_in_mode() const {
        Job r;
        r.processes = GetParam().processes;
        r.synchronized = GetParam().synchronized;
        return r;
    }
};

// The report ends with the state block, the solution line completed by a line
// break, an empty line and the banner; the solution's fitness is the global best.
TEST_P(EndToEndModes, FinalReportAndResultsTable) {
    Job r = run_in_mode();
    ASSERT_EQ(launch(r), 0) << dir.err();
    const std::vector<std::string> out = lines_of(dir.out());
    ASSERT_GE(out.size(), 28u) << dir.out();
    const std::size_t n = out.size();
    EXPECT_EQ(out[n - 1], " :( ---------------------- THE END --------------- :) ");
    EXPECT_EQ(out[n - 2], "");
    const std::string& solution = out[n - 3];
    ASSERT_TRUE(starts_with(solution, "Solucion: ")) << solution;
    const std::size_t fitness_at = solution.find(" Fitness: ");
    ASSERT_NE(fitness_at, std::string::npos) << solution;

    // Each line of the block, and whether a value follows its text.
    const struct {
        const char* text;
        bool value;
    } block[] = {{"", false},
                 {" Current State ---------------------------------------------", false},
                 {"", false},
                 {"Current trial: ", true},
                 {"Current iteration: ", true},
                 {"Current best cost: ", true},
                 {"Current worst cost: ", true},
                 {"Current Average cost: ", true},
                 {"Current Standard Deviation: ", true},
                 {"", false},
                 {"Trial: ", false},
                 {"Best cost trial: ", true},
                 {"Worst cost trial: ", true},
                 {"Iteration best found in trial: ", true},
                 {"Time best found trial: ", true},
                 {"Time spent in trial: ", true},
                 {"", false},
                 {"Global: ", false},
                 {"Global best cost: ", true},
                 {"Global worst cost: ", true},
                 {"Trial best found: ", true},
                 {"Iteration best found: ", true},
                 {"Time best found: ", true},
                 {"", false},
                 {"Current time spent (so far): ", true}};
    const std::size_t first = n - 3 - 25;
    for (std::size_t i = 0; i < 25; i++) {
        const std::string& line = out[first + i];
        const std::string text = block[i].text;
        if (block[i].value)
            EXPECT_TRUE(starts_with(line, text) && line.size() > text.size())
                << "state line " << i + 1 << ": " << line;
        else
            EXPECT_EQ(line, text) << "state line " << i + 1;
    }
    EXPECT_EQ(out[first + 3], "Current trial: 3");
    const std::string global_best =
        out[first + 18].substr(std::string("Global best cost: ").size());
    EXPECT_EQ(solution.substr(fitness_at + std::string(" Fitness: ").size()), global_best);

    expect_complete_table(r.trials);
}

// Trials far shorter than the migration traffic, under forced rendezvous:
// no run hangs, and every trial leaves its row.
TEST_P(EndToEndModes, ManyShortTrialsComplete) {
    Job r = run_in_mode();
    r.trials = 40;
    r.generations = 3;
    r.migration = "0 1 5 1 2 5 1";
    r.check_asynchronous = 2;
    ASSERT_EQ(launch(r), 0) << dir.err();
    expect_complete_table(r.trials);
}

// On the tiny instance the best known cost is reachable: every trial ends long
// before its generation limit, which could not be reached in the time allowed.
TEST_P(EndToEndModes, TinyInstanceStopsEarly) {
    Job r = run_in_mode();
    r.instance = "tiny.txt";
    // A population can still settle for good in a local optimum of this
    // instance (rarely, with one island); such a trial ends at its limit.
    r.population = 60;
    r.trials = 5;
    r.generations = 50000;
    ASSERT_EQ(launch(r), 0) << dir.err();
    expect_complete_table(r.trials);
    int reached = 0;
    for (const auto& row : result_rows(dir.read("res.txt"))) {
        ASSERT_EQ(row.size(), 6u);
        if (row[1] == "9.99996e+06")
            reached++;
    }
    // The best known cost (40.02, fitness 9.99996e+06) is reached, so the stop
    // condition has ended those trials and every process still completed them.
    EXPECT_GE(reached, 1);
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEndModes, ::testing::ValuesIn(modes), mode_name);

// Large migrants in large numbers on a larger instance, both modes.
struct Heavy {
    const char* name;
    bool synchronized;
};

void PrintTo(const Heavy& heavy, std::ostream* os) { *os << heavy.name; }

class EndToEndHeavy : public EndToEnd, public ::testing::WithParamInterface<Heavy> {};

TEST_P(EndToEndHeavy, LargeMigrationsComplete) {
    Job r;
    r.synchronized = GetParam().synchronized;
    r.instance = "CMT05.txt";
    r.processes = 4;
    r.trials = 3;
    r.generations = 6;
    r.population = 25;
    r.migration = "0 1 20 1 2 5 1";
    ASSERT_EQ(launch(r, 200), 0) << dir.err();
    expect_complete_table(r.trials);
}

// Far more migrant messages than MPI has requests for: senders must wait for
// room while still taking in their own predecessor's migrants.
TEST_P(EndToEndHeavy, MoreMigrantMessagesThanMpiRequestsComplete) {
    Job r;
    r.synchronized = GetParam().synchronized;
    r.instance = "CMT01.txt";
    r.processes = 3;
    r.trials = 2;
    r.generations = 20;
    r.population = 10;
    r.migration = "0 1 400 1 2 5 1";
    r.environment = ""; // eager sends pile up requests fastest
    ASSERT_EQ(launch(r, 200), 0) << dir.err();
    expect_complete_table(r.trials);
}

INSTANTIATE_TEST_SUITE_P(Modes, EndToEndHeavy,
                         ::testing::Values(Heavy{"Asynchronous", false},
                                           Heavy{"Synchronous", true}),
                         [](const ::testing::TestParamInfo<Heavy>& info) {
                             return info.param.name;
                         });

// Process 0 finds out when the run starts and prints message 2; every process
// ends with status 255 before any trial, instead of hanging or reporting success.
TEST_F(EndToEnd, ResultsFileThatCannotBeOpenedFailsTheRunAtOnce) {
    for (int processes : {2, 3}) {
        Job r;
        r.processes = processes;
        r.results = "no-such-directory/res.txt";
        EXPECT_EQ(launch(r), 255) << processes << " processes";
        const std::string out = dir.out();
        const std::string message = "Error: It's imposible find Configuration file !!";
        const std::size_t at = out.find(message);
        EXPECT_NE(at, std::string::npos) << out;
        EXPECT_EQ(out.find(message, at + 1), std::string::npos) << out;
        EXPECT_EQ(out.find(" Current State ---"), std::string::npos) << out;
        EXPECT_EQ(out.find("Solucion: "), std::string::npos) << out;
        EXPECT_EQ(out.find("THE END"), std::string::npos) << out;
    }
}

// What each process wrote to its standard output, write by write, as the
// write recorder logged it.
struct Write {
    std::string pid;
    std::string text;
};

struct WriteLog {
    std::vector<Write> writes;
    int ended = 0; // recorders that saw their program end
};

WriteLog read_write_log(const std::string& log) {
    WriteLog result;
    std::size_t at = 0;
    while (at < log.size()) {
        const std::size_t eol = log.find('\n', at);
        if (eol == std::string::npos)
            break;
        std::istringstream header(log.substr(at, eol - at));
        std::string kind, pid;
        std::size_t bytes = 0;
        header >> kind >> pid >> bytes;
        at = eol + 1;
        if (kind == "E") {
            result.ended++;
            continue;
        }
        result.writes.push_back({pid, log.substr(at, bytes)});
        at += bytes + 1;
    }
    return result;
}

class OutputIntegrity : public EndToEnd, public ::testing::WithParamInterface<int> {};

// The launcher merges the processes' output at the boundaries of their writes,
// so no process may write a line in pieces: process 0 writes every state block
// and its final report in one write each, and every write of every process is
// whole lines. (Written piece by piece, the final "Solucion: " line was once
// cut by the islands' line breaks, one per random solution.)
TEST_P(OutputIntegrity, EveryWriteIsWholeLinesAndEveryReportOneWrite) {
    Job r;
    r.processes = GetParam();
    r.trials = 2;
    r.generations = 4;
    r.instance = "tiny-never.txt";
    dir.write(r.instance, "6 10 999999 0 1\n5 5\n1 1 4\n2 8 3\n8 9 5\n9 2 2\n5 0 3\n9 6 4\n");
    r.display = true;
    dir.install_program();
    dir.write("Ske.cfg", skeleton_config(r));
    dir.write("Config.cfg", std::string("Ske.cfg\n") + r.instance + "\nres.txt\n");
    ASSERT_EQ(dir.run(std::string("env ") + r.environment + " " VRP_MPIEXEC " -n " +
                      std::to_string(r.processes) + " " VRP_WRITE_RECORDER " writes.log ./vrp"),
              0)
        << dir.err();
    WriteLog log;
    for (int wait = 0; wait < 100; wait++) {
        log = read_write_log(dir.read("writes.log"));
        if (log.ended == r.processes)
            break;
        usleep(100000);
    }
    ASSERT_EQ(log.ended, r.processes);

    std::string coordinator;
    for (const Write& w : log.writes)
        if (w.text.find("Solucion: ") != std::string::npos)
            coordinator = w.pid;
    ASSERT_FALSE(coordinator.empty());
    const std::string head = "\n Current State ---";
    const std::string tail = "Current time spent (so far): ";
    int blocks = 0;
    bool report = false;
    for (const Write& w : log.writes) {
        ASSERT_FALSE(w.text.empty());
        EXPECT_EQ(w.text.back(), '\n')
            << "a write of process " << w.pid << " ends inside a line: " << w.text;
        if (w.pid != coordinator) {
            EXPECT_EQ(w.text.find_first_not_of('\n'), std::string::npos) << w.text;
            continue;
        }
        // A block begins and ends in the write that holds any part of it.
        for (std::size_t at = w.text.find(head); at != std::string::npos;
             at = w.text.find(head, at + 1)) {
            const std::size_t end = w.text.find(tail, at);
            ASSERT_NE(end, std::string::npos) << w.text;
            EXPECT_NE(w.text.find('\n', end), std::string::npos) << w.text;
            blocks++;
        }
        if (w.text.find("Solucion: ") != std::string::npos) {
            report = true;
            EXPECT_EQ(w.text.find(head), 0u) << w.text;
            EXPECT_NE(w.text.find("Solucion: "), std::string::npos);
            const std::string banner =
                " Fitness: 9.99996e+06\n\n :( ---------------------- THE END --------------- :) \n";
            EXPECT_EQ(w.text.compare(w.text.size() - banner.size(), banner.size(), banner), 0)
                << w.text;
        }
    }
    EXPECT_TRUE(report);
    // After every report (two per island and trial, plus one every generation),
    // at the end of each trial, and in the final report.
    const int islands = r.processes - 1;
    EXPECT_EQ(blocks, r.trials * (islands * (2 + static_cast<int>(r.generations)) + 1) + 1);
}

INSTANTIATE_TEST_SUITE_P(Processes, OutputIntegrity, ::testing::Values(2, 3, 5),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param) + "processes";
                         });

} // namespace
