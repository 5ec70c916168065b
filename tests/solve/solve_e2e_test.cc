// Whole runs of the real vrp-solve, alone and under mpiexec: reproducible
// seeds, time limits, signals, plans that need many routes, runs without a
// feasible plan, and the errors of its command line. Every run is bounded by
// a timeout, so a hang fails; no timing is asserted tighter than a loaded
// machine allows.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../driver/run_dir.hh"

namespace {

const std::string vrplib = std::string(VRP_TEST_DATA) + "/vrplib/";


std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, ',');)
        fields.push_back(f);
    if (!line.empty() && line.back() == ',')
        fields.push_back("");
    return fields;
}

// A configuration like the built-in one but small, with the exchange mode given.
// It reaches CMT01's best known plan within seconds: runs that must last pass
// an unreachable --best-known.
std::string small_config(bool synchronized) {
    std::ostringstream os;
    os << "General\n1\n100000\n12\n12\n1\n0\n"
       << "Selections\n1 2\n4 0\n"
       << "Intra-Operators\n3 0.9\n6 0.5\n7 0.5\n1 0.1\n"
       << "Inter-Operators\n0 5 1 1 2 5 1\n"
       << "LAN-configuration\n1\n"
       << (synchronized ? 1 : 0) << "\n1\n";
    return os.str();
}

class SolveRun : public testing::Test {
protected:
    RunDir dir;

    void SetUp() override {
        for (const char* f : {"CMT01.vrp", "CMT01.sol", "halves.vrp", "halves.sol",
                              "twenty-full-loads.vrp", "demand-above-capacity.vrp"})
            dir.copy_in(vrplib + f, f);
        dir.write("small.cfg", small_config(false));
        dir.write("sync.cfg", small_config(true));
        // Adaptive weights and restarts: state of the island's own that a
        // trial must not inherit from the one before.
        dir.write("adaptive.cfg", "General\n1\n100000\n12\n12\n1\n0\n"
                                  "Selections\n7 2\n8 15\n"
                                  "Intra-Operators\n3 1.0\n6 1.0\n7 1.0 10\n9 0.5 0.2\n"
                                  "Inter-Operators\n0 5 1 4 0 8 0\n"
                                  "LAN-configuration\n1\n1\n1\n");
    }

    // vrp-solve with `args`, alone (processes 1) or under mpiexec.
    int solve(const std::string& args, int processes = 1, int timeout = 120) {
        const std::string launcher =
            processes == 1 ? "" : VRP_MPIEXEC " -n " + std::to_string(processes) + " ";
        return dir.run(launcher + "'" VRP_SOLVE "' " + args, timeout);
    }

    // Starts a run in the background, waits (at most a minute) until its
    // table holds more than `rows` lines, sends `signal` to it and returns
    // the run's status. timeout passes the signal to its whole process group,
    // as a terminal does with Ctrl-C, and the launcher passes it on again:
    // every process gets it twice.
    int solve_and_signal(const std::string& args, int processes, const char* signal, int rows) {
        const std::string launcher =
            processes == 1 ? "" : VRP_MPIEXEC " -n " + std::to_string(processes) + " ";
        std::ostringstream cmd;
        cmd << "cd '" << dir.dir() << "' && { timeout -s KILL 120 " << launcher
            << "'" VRP_SOLVE "' " << args << " > out.txt 2> err.txt & pid=$!; "
            << "for i in $(seq 600); do [ $(cat runs.csv 2>/dev/null | wc -l) -gt " << rows
            << " ] && break; sleep 0.1; done; kill -" << signal << " $pid; wait $pid; }";
        return RunDir::sh(cmd.str());
    }

    int vrp_check(const std::string& instance, const std::string& sol,
                  const std::string& extra = "") {
        return RunDir::sh("cd '" + dir.dir() + "' && '" VRP_TOOLS "/vrp-check' --strict " + extra +
                          " " + instance + " " + sol + " > check.txt 2>&1");
    }

    std::vector<std::vector<std::string>> csv_rows(const std::string& name) {
        std::vector<std::vector<std::string>> rows;
        const std::vector<std::string> lines = lines_of(dir.read(name));
        EXPECT_FALSE(lines.empty());
        if (!lines.empty()) {
            EXPECT_EQ(lines[0], "trial,seed,best_feasible_cost,routes,gap_percent,"
                                "generation_found,time_found_s,trial_time_s,generations,status,"
                                "end_reason");
        }
        for (std::size_t i = 1; i < lines.size(); i++) {
            rows.push_back(fields_of(lines[i]));
            EXPECT_EQ(rows.back().size(), 11u) << lines[i];
        }
        return rows;
    }
};

TEST_F(SolveRun, SameSeedSamePlanAloneDifferentSeedsDiffer) {
    const std::string args = "CMT01.vrp --config small.cfg --generations 120 --quiet --seed ";
    ASSERT_EQ(solve(args + "11"), 0) << dir.err();
    const std::string first = dir.out();
    ASSERT_EQ(solve(args + "11"), 0) << dir.err();
    EXPECT_EQ(dir.out(), first);
    EXPECT_NE(dir.err().find("seed 11"), std::string::npos) << dir.err();
    ASSERT_EQ(solve(args + "12"), 0) << dir.err();
    EXPECT_NE(dir.out(), first);
}

TEST_F(SolveRun, SameSeedSamePlanWithThreeSynchronousProcesses) {
    const std::string args =
        "CMT01.vrp --config sync.cfg --generations 80 --best-known 1 --quiet --csv runs.csv "
        "--seed ";
    ASSERT_EQ(solve(args + "5", 3), 0) << dir.err();
    const std::string first = dir.out();
    const std::string row = dir.read("runs.csv");
    ASSERT_EQ(solve(args + "5", 3), 0) << dir.err();
    EXPECT_EQ(dir.out(), first);
    // The same cost, routes, gap and generation found; times may differ.
    const auto a = fields_of(lines_of(row).at(1)), b = csv_rows("runs.csv").at(0);
    for (int f : {0, 1, 2, 3, 4, 5, 8})
        EXPECT_EQ(a[f], b[f]) << "column " << f;
    EXPECT_EQ(a[8], "160"); // two islands, 80 generations each
    ASSERT_EQ(solve(args + "6", 3), 0) << dir.err();
    EXPECT_NE(dir.out(), first);
}

TEST_F(SolveRun, SeedFromTheClockIsPrinted) {
    ASSERT_EQ(solve("halves.vrp --generations 5 --quiet --csv runs.csv"), 0) << dir.err();
    const std::string err = dir.err();
    const std::size_t at = err.find("; seed ");
    ASSERT_NE(at, std::string::npos) << err;
    const std::string seed = err.substr(at + 7, err.find('\n', at) - at - 7);
    EXPECT_EQ(csv_rows("runs.csv").at(0).at(1), seed);
}

TEST_F(SolveRun, TimeLimitEndsTheTrialsOnEveryIsland) {
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --time-limit 0.5 --trials 2 --csv runs.csv "
                    "--progress 0.1 --best-known 1",
                    3),
              0)
        << dir.err();
    const auto rows = csv_rows("runs.csv");
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) {
        const double trial_time = std::atof(row[7].c_str());
        EXPECT_GE(trial_time, 0.45) << row[7];
        EXPECT_LT(trial_time, 10.0) << row[7];
    }
    // Progress lines from process 0 only, for both trials.
    const std::string err = dir.err();
    EXPECT_NE(err.find("vrp-solve: trial 1 at "), std::string::npos) << err;
    EXPECT_NE(err.find("vrp-solve: trial 2 at "), std::string::npos) << err;
    EXPECT_NE(err.find(" gen/s"), std::string::npos) << err;
    EXPECT_EQ(lines_of(dir.out()).back().rfind("Cost ", 0), 0u) << dir.out();
}

// At 3,000 customers one generation (30 local searches) takes far longer
// than the second allowed: the trial still ends on every island within the
// bound, with a checked feasible plan. The bound is T + 0.5 s, and a loaded
// machine gets one second more.
TEST_F(SolveRun, TimeLimitHoldsWhenOneGenerationTakesLonger) {
    ASSERT_EQ(RunDir::sh("'" VRP_TOOLS "/gen-large' 3000 -o '" + dir.dir() +
                         "/L3000.vrp'"),
              0);
    for (int processes : {1, 3}) {
        // The full configuration: large instances have a lighter one built in.
        ASSERT_EQ(solve("L3000.vrp --time-limit 1 --quiet --csv runs.csv --sol best.sol --seed 2 "
                        "--config '" VRP_TOOLS "/../run/strong.cfg'",
                        processes),
                  0)
            << dir.err();
        const auto row = csv_rows("runs.csv").at(0);
        EXPECT_LT(std::atof(row[7].c_str()), 2.5) << "trial time " << row[7];
        // No lower bound: start-up beyond half a second comes off the first
        // trial, and a sanitizer build's start-up at 3,000 customers takes
        // most of the second.
        EXPECT_LE(std::atoi(row[8].c_str()), processes == 1 ? 1 : processes - 1)
            << "generations " << row[8];
        EXPECT_EQ(vrp_check("L3000.vrp", "best.sol"), 0) << dir.read("check.txt");
    }
}

// The cost line of a CVRPLIB plan ("Cost 123"), or "" when there is none.
std::string cost_of_plan(const std::string& text) {
    for (const std::string& line : lines_of(text))
        if (line.rfind("Cost ", 0) == 0)
            return line.substr(5);
    return "";
}

// The cost after "best feasible " in a progress or summary line.
std::string cost_in_line(const std::string& line) {
    const std::string key = "best feasible ";
    const std::size_t at = line.find(key);
    if (at == std::string::npos)
        return "";
    std::size_t from = at + key.size();
    if (line.compare(from, 11, "plan: cost ") == 0)
        from += 11;
    return line.substr(from, line.find_first_of(", ", from) - from);
}

// Two islands at 3,000 customers that report to process 0 only every 1000
// generations (never, in these seconds): each better feasible plan still
// reaches the .sol within about a second, so the file is rewritten again and
// again while the run goes on, and at the end the file, the last progress
// line and the summary hold one plan.
TEST_F(SolveRun, SolFollowsEachIslandsImprovementsUnderMpiexec) {
    ASSERT_EQ(RunDir::sh("'" VRP_TOOLS "/gen-large' 3000 -o '" + dir.dir() + "/L3000.vrp'"), 0);
    dir.write("rare.cfg", "General\n1\n100000\n4\n4\n1\n0\nSelections\n1 2\n6 0\n"
                          "Intra-Operators\n8 1.0 300 10\nInter-Operators\n0 10 1 4 0 5 1\n"
                          "LAN-configuration\n1000\n0\n1\n");
    std::ostringstream cmd;
    cmd << "cd '" << dir.dir() << "' && { timeout -s KILL 120 " VRP_MPIEXEC " -n 3 '" VRP_SOLVE
        << "' L3000.vrp --config rare.cfg --time-limit 6 --progress 0.5 --seed 3 --sol best.sol"
        << " > out.txt 2> err.txt & pid=$!; "
        << "while kill -0 $pid 2>/dev/null; do grep -h '^Cost' best.sol >> seen.txt 2>/dev/null;"
        << " sleep 0.1; done; wait $pid; }";
    ASSERT_EQ(RunDir::sh(cmd.str()), 0) << dir.err();
    std::vector<std::string> seen;
    for (const std::string& line : lines_of(dir.read("seen.txt")))
        if (seen.empty() || seen.back() != line)
            seen.push_back(line);
    EXPECT_GE(seen.size(), 4u) << "the .sol held only " << seen.size() << " plans during the run";
    const std::string final_cost = cost_of_plan(dir.read("best.sol"));
    ASSERT_FALSE(final_cost.empty());
    std::string last_progress, summary;
    for (const std::string& line : lines_of(dir.err())) {
        if (line.rfind("vrp-solve: trial 1 at ", 0) == 0)
            last_progress = cost_in_line(line);
        if (line.rfind("vrp-solve: best feasible plan: ", 0) == 0)
            summary = cost_in_line(line);
    }
    EXPECT_EQ(last_progress, final_cost) << dir.err();
    EXPECT_EQ(summary, final_cost) << dir.err();
    EXPECT_EQ(cost_of_plan(dir.out()), final_cost);
}

// Without an operator that changes a plan the offspring are copies of their
// parents: the trial ends on its first plans and says so, alone and under
// mpiexec; a search that moves says nothing of the kind.
TEST_F(SolveRun, WarnsWhenATrialNeverImprovesItsFirstPlan) {
    dir.write("still.cfg", "General\n1\n100000\n6\n6\n1\n0\nSelections\n1 2\n4 0\n"
                           "Intra-Operators\nInter-Operators\n0 5 1 1 2 5 1\n"
                           "LAN-configuration\n1\n0\n1\n");
    const std::string warning = "warning: trial 1 ended without improving its first plan";
    for (int processes : {1, 3}) {
        SCOPED_TRACE(processes);
        ASSERT_EQ(solve("CMT01.vrp --config still.cfg --generations 30 --seed 4", processes), 0)
            << dir.err();
        EXPECT_NE(dir.err().find(warning), std::string::npos) << dir.err();
        ASSERT_EQ(solve("CMT01.vrp --config small.cfg --generations 30 --seed 4", processes), 0)
            << dir.err();
        EXPECT_EQ(dir.err().find("warning"), std::string::npos) << dir.err();
    }
}

TEST_F(SolveRun, QuietRunWritesNoProgress) {
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --time-limit 0.3 --progress 0.05 --quiet"), 0)
        << dir.err();
    EXPECT_EQ(dir.err().find("vrp-solve: trial"), std::string::npos) << dir.err();
}

TEST_F(SolveRun, SigtermKeepsTheFinishedTrialsAndAValidSolution) {
    const int status = solve_and_signal("CMT01.vrp --config small.cfg --time-limit 0.5 "
                                        "--trials 50 --csv runs.csv --sol best.sol --quiet "
                                        "--best-known 1",
                                        3, "TERM", 2);
    // Every process ends with 143; MPICH's launcher, once it has passed a
    // signal on, records 0 for a random subset of the processes and reports
    // 0 when that subset is all of them (docs/vrp-solve.md).
    EXPECT_TRUE(status == 143 || status == 0) << status;
    ASSERT_NE(dir.err().find("stopped by signal 15"), std::string::npos) << dir.err();
    // The finished trials with their plans, then the one the signal cut short.
    const auto rows = csv_rows("runs.csv");
    ASSERT_GE(rows.size(), 2u) << dir.err();
    ASSERT_LT(rows.size(), 50u);
    for (std::size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rows[i][0], std::to_string(i + 1));
        const bool last = i + 1 == rows.size();
        EXPECT_EQ(rows[i][9], last ? "interrupted" : "finished");
        EXPECT_EQ(rows[i][10], last ? "signal" : "time_limit");
        if (!last) {
            EXPECT_FALSE(rows[i][2].empty());
        }
    }
    EXPECT_NE(dir.err().find("stopped by signal 15"), std::string::npos) << dir.err();
    EXPECT_EQ(dir.read("best.sol"), dir.out());
    EXPECT_EQ(vrp_check("CMT01.vrp", "best.sol"), 0) << dir.read("check.txt");
}

// A signal that reaches one process only (here by its rank) still ends the
// trial on every island long before its time limit.
TEST_F(SolveRun, SignalToOneProcessStopsTheGroup) {
    for (int rank : {0, 2}) {
        std::ostringstream cmd;
        cmd << "cd '" << dir.dir() << "' && { timeout -s KILL 100 " VRP_MPIEXEC " -n 3 '" VRP_SOLVE
            << "' CMT01.vrp --config small.cfg --time-limit 60 --best-known 1 --quiet --csv '" << dir.dir()
            << "/runs.csv' > out.txt 2> err.txt & pid=$!; "
            << "for i in $(seq 600); do grep -q seed err.txt && break; sleep 0.1; done; sleep 1; "
            << "for p in $(pgrep -f '" << dir.dir() << "/runs.csv'); do "
            << "grep -qz '^PMI_RANK=" << rank << "$' /proc/$p/environ 2>/dev/null && "
            << "kill -TERM $p; done; wait $pid; }";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(RunDir::sh(cmd.str()), 143) << "rank " << rank << ": " << dir.err();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(seconds, 45.0) << "rank " << rank;
        EXPECT_NE(dir.err().find("stopped by signal 15 in trial 1"), std::string::npos)
            << "rank " << rank << ": " << dir.err();
        EXPECT_EQ(lines_of(dir.out()).back().rfind("Cost ", 0), 0u) << dir.out();
    }
}

TEST_F(SolveRun, SigintAloneEndsWith130) {
    const int status = solve_and_signal("CMT01.vrp --config small.cfg --time-limit 0.4 "
                                        "--trials 50 --csv runs.csv --sol best.sol --quiet "
                                        "--best-known 1",
                                        1, "INT", 1);
    ASSERT_EQ(status, 130) << dir.err();
    const auto rows = csv_rows("runs.csv");
    ASSERT_GE(rows.size(), 1u);
    EXPECT_EQ(rows.back()[10], "signal");
    EXPECT_EQ(vrp_check("CMT01.vrp", "best.sol"), 0) << dir.read("check.txt");
}

TEST_F(SolveRun, MoreThanSixteenRoutesSolvedFeasibly) {
    ASSERT_EQ(solve("twenty-full-loads.vrp --config small.cfg --generations 200 --seed 3 "
                    "--sol best.sol",
                    3),
              0)
        << dir.err();
    EXPECT_NE(dir.err().find("29 route slots"), std::string::npos) << dir.err();
    EXPECT_NE(dir.read("best.sol").find("Route #20: "), std::string::npos) << dir.read("best.sol");
    EXPECT_EQ(vrp_check("twenty-full-loads.vrp", "best.sol"), 0) << dir.read("check.txt");
}

TEST_F(SolveRun, BestKnownFromTheSolBesideEndsTheTrialOnceReached) {
    ASSERT_EQ(solve("halves.vrp --config small.cfg --generations 4000000000 --seed 1 "
                    "--sol best.sol --csv runs.csv"),
              0)
        << dir.err();
    EXPECT_NE(dir.err().find("best known 40.4463079213101 (halves.sol)"), std::string::npos) << dir.err();
    const auto row = csv_rows("runs.csv").at(0);
    EXPECT_NEAR(std::atof(row[2].c_str()), 40.446308, 1e-5);
    EXPECT_EQ(row[8], row[5]); // it stopped at the generation that found it
    EXPECT_EQ(vrp_check("halves.vrp", "best.sol"), 0) << dir.read("check.txt");
}

TEST_F(SolveRun, RoundedDistancesGiveAnIntegerCost) {
    ASSERT_EQ(solve("halves.vrp --round nint --best-known 41 --generations 4000000000 "
                    "--sol best.sol"),
              0)
        << dir.err();
    EXPECT_EQ(lines_of(dir.out()).back(), "Cost 41");
    EXPECT_EQ(vrp_check("halves.vrp", "best.sol", "--round nint"), 0) << dir.read("check.txt");
}

TEST_F(SolveRun, NoFeasiblePlanHasItsOwnStatus) {
    dir.write("best.sol", "stale\n");
    ASSERT_EQ(solve("demand-above-capacity.vrp --generations 20 --sol best.sol --csv runs.csv", 2),
              3)
        << dir.err();
    EXPECT_EQ(dir.out(), "");
    EXPECT_NE(dir.err().find("no feasible plan found"), std::string::npos) << dir.err();
    EXPECT_NE(dir.err().find("warning: customer 1's demand 11"), std::string::npos) << dir.err();
    EXPECT_NE(RunDir::sh("test -e '" + dir.file("best.sol") + "'"), 0);
    const auto row = csv_rows("runs.csv").at(0);
    EXPECT_EQ(row[2], "");
    EXPECT_EQ(row[8], "20");
}

struct Refusal {
    const char* name;
    const char* args;
    const char* fragment;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

const Refusal refusals[] = {
    {"BadValue", "CMT01.vrp --time-limit 0", "--time-limit: '0'"},
    {"UnknownOption", "CMT01.vrp --fast", "--fast"},
    {"MissingInstance", "nothing.vrp", "nothing.vrp: cannot read the instance"},
    {"BrokenInstance", "small.cfg", "small.cfg: line 1"},
    {"MissingConfig", "CMT01.vrp --config none.cfg", "none.cfg: cannot read the configuration (no such file)"},
    {"ConfigIsADirectory", "CMT01.vrp --config .", ".: cannot read the configuration (it is a directory)"},
    {"ConfigIsAnInstance", "CMT01.vrp --config CMT01.vrp",
     "CMT01.vrp: not a configuration file: line 1 'NAME : CMT1' is not a section name"},
    {"ConfigIsTheProgramsInstance", "CMT01.vrp --config tiny.txt",
     "tiny.txt: not a configuration file: line 1 '"},
    {"ConfigWithASurplusValue", "CMT01.vrp --config seventh.cfg",
     "seventh.cfg: not a configuration file: line 8 '5' is a seventh General value"},
    {"ConfigRefused", "CMT01.vrp --config zero.cfg", "zero.cfg: "},
    {"OptionTwice", "CMT01.vrp --generations 3", "--generations is given 2 times; give it once"},
    {"SecondInstance", "CMT01.vrp halves.vrp", "one instance per run: 'halves.vrp'"},
    {"UnwritableCsv", "CMT01.vrp --csv /nonexistent/runs.csv", "/nonexistent/runs.csv"},
    {"UnwritableSol", "CMT01.vrp --sol /nonexistent/best.sol", "/nonexistent/best.sol"},
    {"RoundingTheProgramsFormat", "tiny.txt --round nint", "--round nint needs a VRPLIB file"},
    {"InitialMissing", "CMT01.vrp --initial none.sol", "none.sol: cannot read the initial plan (no such file)"},
    {"InitialPartial", "CMT01.vrp --initial partial.sol", "partial.sol: customer 1 is in no route"},
    {"InitialDuplicated", "CMT01.vrp --initial twice.sol",
     "twice.sol: line 6: customer 1 is visited twice (routes 3 and 6)"},
    {"InitialTooManyRoutes", "CMT01.vrp --initial CMT01.sol --vehicles 4",
     "CMT01.sol: 5 routes, but only 4 route slots"},
    {"InitialForeignCustomer", "CMT01.vrp --initial foreign.sol",
     "foreign.sol: line 1: customer 51 is not in the instance (1..50)"},
};

class SolveRefusal : public SolveRun, public testing::WithParamInterface<Refusal> {};

// One line from process 0 only, status 2, nothing on standard output.
TEST_P(SolveRefusal, OneLineAndStatusTwo) {
    dir.copy_in(std::string(VRP_TEST_DATA) + "/tiny.txt", "tiny.txt");
    std::string zero = small_config(false);
    zero.replace(zero.find("\n12\n12\n"), 7, "\n0\n12\n"); // population size 0
    dir.write("zero.cfg", zero);
    dir.write("seventh.cfg", "General\n1\n2\n3\n4\n1\n0\n5\n");
    const std::string best = dir.read("CMT01.sol");
    dir.write("partial.sol", best.substr(0, best.find("Route #2")));
    dir.write("twice.sol", best.substr(0, best.find("Cost")) + "Route #6: 1\n");
    dir.write("foreign.sol", "Route #1: 51\n" + best);
    for (int processes : {1, 2}) {
        ASSERT_EQ(solve(std::string(GetParam().args) + " --generations 5", processes), 2)
            << processes << " processes: " << dir.err();
        EXPECT_EQ(dir.out(), "");
        const auto err = lines_of(dir.err());
        ASSERT_EQ(err.size(), 1u) << dir.err();
        EXPECT_EQ(err[0].rfind("vrp-solve: error: ", 0), 0u) << err[0];
        EXPECT_NE(err[0].find(GetParam().fragment), std::string::npos) << err[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SolveRefusal, testing::ValuesIn(refusals),
                         [](const testing::TestParamInfo<Refusal>& i) { return i.param.name; });

// SIGKILL of every process at a moment after the first feasible plan: the
// plan on disk is whole and checks, the table is whole, alone and under the
// launcher alike.
TEST_F(SolveRun, SigkillOfEveryProcessLeavesAPlanThatChecks) {
    const int processes[] = {1, 3, 1, 3};
    // A different moment in every run of the suite; a failure names its delay.
    std::mt19937 draw(std::random_device{}());
    for (std::size_t k = 0; k < sizeof processes / sizeof processes[0]; k++) {
        const std::string tag = std::to_string(k);
        const std::string launcher =
            processes[k] == 1 ? "" : VRP_MPIEXEC " -n " + std::to_string(processes[k]) + " ";
        const int delay_ms = static_cast<int>(draw() % 1500);
        std::ostringstream cmd;
        cmd << "cd '" << dir.dir() << "' && { rm -f best.sol; timeout -s KILL 100 " << launcher
            << "'" VRP_SOLVE "' CMT01.vrp --config small.cfg --time-limit 60 --trials 3 "
            << "--best-known 1 --quiet --csv runs.csv --sol '" << dir.dir() << "/best.sol' "
            << "> out.txt 2> err.txt & pid=$!; "
            << "for i in $(seq 600); do [ -e best.sol ] && break; sleep 0.1; done; "
            << "sleep " << delay_ms / 1000.0 << "; "
            // "[-]-sol" matches the run's own "--sol" but not this line's
            // text, so the shell running it is not killed before the run is.
            << "kill -KILL $(pgrep -f '[-]-sol " << dir.dir() << "/best.sol') $pid; "
            << "wait $pid; true; }";
        RunDir::sh(cmd.str());
        EXPECT_EQ(vrp_check("CMT01.vrp", "best.sol"), 0)
            << "run " << tag << " (" << processes[k] << " processes, " << delay_ms
            << " ms): " << dir.read("check.txt");
        const auto rows = csv_rows("runs.csv");
        ASSERT_FALSE(rows.empty()) << "run " << tag;
        EXPECT_EQ(rows.back()[9], "interrupted") << "run " << tag;
        // Saved while it ran: it had not ended.
        EXPECT_EQ(rows.back()[10], "running") << "run " << tag;
    }
}

// A trial's CSV seed with one trial repeats that trial: its plan, when it
// was found and how many generations it ran.
TEST_F(SolveRun, TrialRerunsAloneFromItsCsvSeed) {
    struct Case {
        int processes;
        const char* config;
    };
    for (const Case& c : {Case{1, "small.cfg"}, Case{3, "sync.cfg"}, Case{1, "adaptive.cfg"},
                          Case{3, "adaptive.cfg"}}) {
        const std::string args = std::string("CMT01.vrp --config ") + c.config +
                                 " --generations 60 --best-known 1 --quiet --csv runs.csv";
        ASSERT_EQ(solve(args + " --trials 3 --seed 21", c.processes), 0) << dir.err();
        const auto all = csv_rows("runs.csv");
        ASSERT_EQ(all.size(), 3u);
        EXPECT_EQ(all[0][1], "21"); // trial 1 runs from the run seed itself
        EXPECT_NE(all[1][1], all[2][1]);
        for (int t : {1, 2}) {
            ASSERT_EQ(solve(args + " --seed " + all[t][1], c.processes), 0) << dir.err();
            const auto alone = csv_rows("runs.csv").at(0);
            for (int f : {1, 2, 3, 5, 8})
                EXPECT_EQ(alone[f], all[t][f])
                    << c.processes << " processes, trial " << t + 1 << ", column " << f;
        }
    }
}

// The initial plan is in the first population: at generation 0 the trial
// already holds CMT01's best known plan.
TEST_F(SolveRun, InitialPlanIsInEveryIslandsFirstPopulation) {
    for (int processes : {1, 3}) {
        ASSERT_EQ(solve("CMT01.vrp --config small.cfg --initial CMT01.sol --generations 0 "
                        "--best-known 1 --quiet --csv runs.csv --sol best.sol",
                        processes),
                  0)
            << dir.err();
        const auto row = csv_rows("runs.csv").at(0);
        EXPECT_EQ(row[2], "524.611146642507") << processes << " processes";
        EXPECT_EQ(row[5], "0");
        EXPECT_EQ(vrp_check("CMT01.vrp", "best.sol"), 0) << dir.read("check.txt");
    }
}

// The trial ends exactly N generations after its feasible best last moved.
TEST_F(SolveRun, StagnationEndsTheTrial) {
    for (const char* n : {"1", "15", "40"}) {
        ASSERT_EQ(solve(std::string("CMT01.vrp --config small.cfg --stagnation ") + n +
                        " --generations 100000 --best-known 1 --quiet --csv runs.csv --trials 2 "
                        "--seed 4"),
                  0)
            << dir.err();
        for (const auto& row : csv_rows("runs.csv"))
            EXPECT_EQ(std::atoll(row[8].c_str()) - std::atoll(row[5].c_str()), std::atoll(n))
                << "--stagnation " << n << ", trial " << row[0];
    }
    // Under the launcher the coordinator decides for the group and stops it.
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --stagnation 30 --generations 4000000000 "
                    "--best-known 1 --quiet --csv runs.csv",
                    3),
              0)
        << dir.err();
    EXPECT_EQ(csv_rows("runs.csv").at(0)[9], "finished");
}

// Why each trial ended, in the table, the document and the summary, for
// every rule that ends one; a signal's is in the signal tests above. Under
// the launcher, islands end by themselves at their count and their clock.
struct Ending {
    const char* name;
    const char* args;
    const char* reason;  // the table's and the document's
    const char* summary; // the summary's words
};

void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending endings[] = {
    {"GenerationCount", "CMT01.vrp --config small.cfg --generations 25 --best-known 1",
     "generations", "ended: generation count (25); "},
    {"TimeLimit", "CMT01.vrp --config small.cfg --time-limit 0.3 --best-known 1", "time_limit",
     "ended: time limit (0.3 s); "},
    {"Stagnation",
     "CMT01.vrp --config small.cfg --stagnation 10 --generations 4000000000 --best-known 1",
     "stagnation", "ended: stagnation (10 generations without a better feasible plan); "},
    {"BestKnownReached", "halves.vrp --config small.cfg --generations 4000000000 --time-limit 60",
     "best_known", "ended: best known cost reached; "},
};

class SolveEnding : public SolveRun, public testing::WithParamInterface<Ending> {};

TEST_P(SolveEnding, NamedInTheTableTheDocumentAndTheSummary) {
    const Ending& e = GetParam();
    for (int processes : {1, 3}) {
        ASSERT_EQ(solve(std::string(e.args) + " --trials 2 --csv runs.csv --json run.json "
                                              "--progress 100",
                        processes),
                  0)
            << dir.err();
        const auto rows = csv_rows("runs.csv");
        ASSERT_EQ(rows.size(), 2u);
        for (const auto& row : rows)
            EXPECT_EQ(row[10], e.reason) << processes << " processes, trial " << row[0];
        const std::string doc = dir.read("run.json");
        EXPECT_NE(doc.find("\"end_reason\": \"" + std::string(e.reason) + "\""), std::string::npos)
            << doc;
        const std::string err = dir.err();
        for (const char* trial : {"vrp-solve: trial 1 ", "vrp-solve: trial 2 "})
            EXPECT_NE(err.find(trial + std::string(e.summary)), std::string::npos)
                << processes << " processes: " << err;
        EXPECT_NE(err.find("vrp-solve: trials ended: 2 "), std::string::npos) << err;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SolveEnding, testing::ValuesIn(endings),
                         [](const testing::TestParamInfo<Ending>& i) { return i.param.name; });

// The summary's statistics and the --json document agree with the table.
TEST_F(SolveRun, StatisticsAndJsonDocumentOverTheTrials) {
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --generations 30 --trials 4 --seed 9 "
                    "--best-known 1 --csv runs.csv --json run.json --sol best.sol --progress 100"),
              0)
        << dir.err();
    EXPECT_NE(dir.err().find("vrp-solve: 4 trials, 4 feasible: best "), std::string::npos)
        << dir.err();
    dir.write("check.py", R"(import json, statistics, sys
doc = json.load(open("run.json"))
rows = [line.split(",") for line in open("runs.csv").read().split("\n")[1:] if line]
costs = [float(r[2]) for r in rows]
s = doc["statistics"]
assert doc["seed"] == 9 and doc["trials"] == 4 and doc["processes"] == 1, doc
assert [t["seed"] for t in doc["trials_run"]] == [int(r[1]) for r in rows]
assert [t["status"] for t in doc["trials_run"]] == ["finished"] * 4
assert s["feasible_trials"] == 4 and s["best"] == min(costs) and s["worst"] == max(costs), s
assert abs(s["mean"] - statistics.mean(costs)) < 1e-9, s
assert abs(s["standard_deviation"] - statistics.stdev(costs)) < 1e-9, s
times = [float(r[6]) for r in rows]
assert abs(s["mean_time_to_best_s"] - statistics.mean(times)) < 1e-3, s
routes = ["Route #%d: %s" % (k + 1, " ".join(map(str, r)))
          for k, r in enumerate(doc["best"]["routes"])]
assert open("best.sol").read().split("\n")[:-2] == routes, routes
assert doc["best"]["cost"] == min(costs)
assert doc["config"] == "small.cfg" and doc["config_built_in"] is False, doc["config"]
assert [t["end_reason"] for t in doc["trials_run"]] == [r[10] for r in rows]
# Each trial's improvements: found later, cheaper, ending at the trial's cost.
for t in doc["trials_run"]:
    h = t["history"]
    assert h and h[-1]["cost"] == t["cost"] and h[-1]["generation"] == t["generation_found"], t
    assert all(a["time_s"] <= b["time_s"] and a["cost"] > b["cost"] and
               a["generation"] <= b["generation"] for a, b in zip(h, h[1:])), h
)");
    EXPECT_EQ(RunDir::sh("cd '" + dir.dir() + "' && python3 check.py > check.txt 2>&1"), 0)
        << dir.read("check.txt");
    // The summary's statistics need no file.
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --generations 10 --trials 2 --best-known 1"), 0)
        << dir.err();
    EXPECT_NE(dir.err().find("vrp-solve: 2 trials, 2 feasible: best "), std::string::npos)
        << dir.err();
    // The built-in configuration is named as such, under the launcher too.
    ASSERT_EQ(solve("CMT01.vrp --generations 40 --best-known 1 --quiet --json run.json", 3), 0)
        << dir.err();
    dir.write("builtin.py", R"(import json
doc = json.load(open("run.json"))
assert doc["config_built_in"] is True and doc["config"].endswith(".cfg"), doc["config"]
assert doc["processes"] == 3, doc
# Islands report plans found at their own times: still a staircase, ending
# where the trial's row says its best was found.
t = doc["trials_run"][0]
h = t["history"]
assert h and all(a["time_s"] <= b["time_s"] and a["cost"] > b["cost"] for a, b in zip(h, h[1:])), h
assert (h[-1]["cost"], h[-1]["time_s"], h[-1]["generation"]) == \
    (t["cost"], t["time_found_s"], t["generation_found"]), (h[-1], t)
)");
    EXPECT_EQ(RunDir::sh("cd '" + dir.dir() + "' && python3 builtin.py > check.txt 2>&1"), 0)
        << dir.read("check.txt");
}

// Standard output is the answer: a full one is an error, the file is kept.
TEST_F(SolveRun, FailedStandardOutputIsAnError) {
    // Full, closed, and a pipe whose reader has gone (':' ends at once).
    for (const char* redirect : {"> /dev/full", ">&-", "| :"}) {
        RunDir::sh("cd '" + dir.dir() + "' && { '" VRP_SOLVE
                   "' halves.vrp --generations 5 --quiet --sol best.sol 2> err.txt; "
                   "echo $? > status.txt; } " +
                   redirect);
        const int status = std::atoi(dir.read("status.txt").c_str());
        EXPECT_EQ(status, 4) << redirect << ": " << dir.err();
        EXPECT_NE(dir.err().find("error: standard output: "), std::string::npos) << dir.err();
        EXPECT_EQ(vrp_check("halves.vrp", "best.sol"), 0) << dir.read("check.txt");
    }
}

TEST_F(SolveRun, HelpOnStandardOutput) {
    ASSERT_EQ(solve("--help"), 0);
    EXPECT_NE(dir.out().find("Usage: vrp-solve"), std::string::npos) << dir.out();
    EXPECT_EQ(dir.err(), "");
}

} // namespace

// Without --config the configuration is chosen by the instance's size, and
// the start line, the summary and the JSON say which one ran; with --config,
// the file given.
TEST_F(SolveRun, ConfigurationThatRanIsNamed) {
    ASSERT_EQ(solve("CMT01.vrp --generations 2 --seed 1 --json run.json"), 0) << dir.err();
    const std::string builtin = "run/islands.cfg";
    EXPECT_NE(dir.err().find("; configuration " + builtin + " (built in, for up to "),
              std::string::npos)
        << dir.err();
    EXPECT_NE(dir.err().find(" s; " + builtin + ")\n"), std::string::npos) << dir.err();
    EXPECT_NE(dir.read("run.json").find("\"config\": \"" + builtin + "\", \"config_built_in\": true"),
              std::string::npos)
        << dir.read("run.json");
    ASSERT_EQ(solve("CMT01.vrp --config small.cfg --generations 2 --seed 1 --json run.json"), 0)
        << dir.err();
    EXPECT_NE(dir.err().find("; configuration small.cfg; seed 1\n"), std::string::npos)
        << dir.err();
    EXPECT_NE(dir.read("run.json").find("\"config\": \"small.cfg\", \"config_built_in\": false"),
              std::string::npos);
}
