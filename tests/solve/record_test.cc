// What keeps a run's results on disk while it goes: the atomic write, the
// plan read back from a CVRPLIB file, the statistics over trials, the
// record of the run's files and the controls that end a trial early.
#include <gtest/gtest.h>

#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "pro/Feasible_Best.hh"
#include "pro/Run_Control.hh"
#include "req/Problem.hh"
#include "req/Solution.hh"
#include "solve/Atomic_File.hh"
#include "solve/Instance.hh"
#include "solve/Plan.hh"
#include "solve/Run_Record.hh"

namespace {

using Varlo::Feasible_Best;
using Varlo::Problem;
using Varlo::Solution;

// Tests how results reach the disk and when a trial stops. Scratch gives each file test its own
// directory, and PlanOfHalves a small loaded instance for tests that stay in memory. The atomic
// write is observed through replacements of fsync and rename that log their calls, and the run
// record is driven through open, update and finish while the files it leaves are read back after
// each step.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Names come in the order the directory yields them, so callers compare a single name or just the
// count. Entries starting with a dot are skipped, which takes out the directory itself and its
// parent. A directory that cannot be opened gives an empty list.
std::vector<std::string> names_in(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A fresh directory per test, so that counting the names in it shows exactly what the code under
// test created or left behind.
class Scratch : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/vrp-solve-record-XXXXXX";
        // mkdtemp replaces the X characters in place, so the template must be a writable array and
        // is copied only after the call.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { ASSERT_EQ(std::system(("rm -rf '" + dir + "'").c_str()), 0); }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // The stream is a temporary that closes at the end of the statement, so the text is in the
    // file when put returns.
    void put(const std::string& name, const std::string& text) const {
        std::ofstream(path(name)) << text;
    }
    // The small instance the run-record tests save plans of.
    static void load_halves(Problem& pbm) {
        // A fatal assertion in a helper returns from the helper only; callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they stop too.
        Varlo::Instance_Info info;
        std::string error;
        ASSERT_TRUE(Varlo::load_instance(std::string(VRP_TEST_DATA) + "/vrplib/halves.vrp",
                                         Problem::Rounding::none, pbm, info, error))
            << error;
    }
};

// The system calls the atomic write makes that decide what survives a
// crash, recorded while `recording` is set: this binary's fsync and rename
// stand in front of the C library's.
namespace {
// Set just around the call under test, so that an fsync or rename made elsewhere in the binary
// does not enter the log.
bool recording = false;
std::vector<std::string> calls;

// Asks the kernel for the name behind a descriptor at the moment of the call. A file flushed
// before its rename therefore shows its temporary name, and one flushed afterwards would show the
// target, which lets the log prove the order.
std::string path_of(int fd) {
    char link[64], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    // readlink writes no terminating null, so the string is built from the returned length.
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n < 0 ? "?" : std::string(target, static_cast<std::size_t>(n));
}
} // namespace

// The definition in the executable is found before the library's. It must still do the real work,
// so it looks up the next definition with RTLD_NEXT, once, and passes the call on whether or not
// it is logged.
extern "C" int fsync(int fd) {
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "fsync"));
    if (recording)
        calls.push_back("fsync " + path_of(fd));
    return real(fd);
}

// Carries noexcept to agree with the C library's own declaration of rename.
extern "C" int rename(const char* from, const char* to) noexcept {
    using Real = int (*)(const char*, const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "rename"));
    if (recording)
        calls.push_back(std::string("rename ") + from + " " + to);
    return real(from, to);
}

// Flushed, renamed, and the rename flushed with its directory, in that
// order; the temporary name carries the pid, so that two runs writing one
// file never share it.
TEST_F(Scratch, AtomicWriteFlushesTheFileRenamesItAndFlushesTheDirectory) {
    char real_dir[PATH_MAX];
    // The log holds resolved paths. If /tmp were a symbolic link, a target named through it would
    // never match, so the directory is resolved first.
    ASSERT_NE(realpath(dir.c_str(), real_dir), nullptr);
    const std::string target = std::string(real_dir) + "/plan.sol";
    std::string error;
    calls.clear();
    recording = true;
    const bool written = Varlo::write_file_atomically(target, "Route #1: 1\n", error);
    recording = false;
    ASSERT_TRUE(written) << error;
    // Exactly three calls: an additional flush or a second rename fails here, before the entries
    // are indexed.
    ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
    const std::string temporary_prefix = target + ".tmp." + std::to_string(getpid()) + ".";
    ASSERT_EQ(calls[0].rfind("fsync " + temporary_prefix, 0), 0u) << calls[0];
    // Drops the six characters of "fsync " to leave the temporary name, which the rename must then
    // use as its source.
    const std::string temporary = calls[0].substr(6);
    EXPECT_EQ(calls[1], "rename " + temporary + " " + target);
    // The rename is an entry in the directory, and flushing the file alone does not make that
    // entry durable.
    EXPECT_EQ(calls[2], std::string("fsync ") + real_dir);
    EXPECT_EQ(read_file(target), "Route #1: 1\n");
}

TEST_F(Scratch, AtomicWriteReplacesTheFileWhole) {
    put("plan.sol", "old\n");
    std::string error;
    ASSERT_TRUE(Varlo::write_file_atomically(path("plan.sol"), "new plan\n", error)) << error;
    EXPECT_EQ(read_file(path("plan.sol")), "new plan\n");
    // Also shows that the temporary file is gone after a successful write.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plan.sol"});
    struct stat st;
    ASSERT_EQ(stat(path("plan.sol").c_str(), &st), 0);
    // The mask can be read only by setting it, so it is set to 0 and put straight back. With a
    // mask of 022 the expected mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask); // not mkstemp's private 0600
}

// Each failure leaves the old file as it was and no temporary file behind.
TEST_F(Scratch, FailedAtomicWriteLeavesTheOldFileUntouched) {
    struct Case {
        const char* name;
        const char* target; // relative to the scratch directory
        const char* fragment;
    };
    const Case cases[] = {
        {"MissingDirectory", "gone/plan.sol", "No such file or directory"},
        {"TargetIsADirectory", "taken", "directory"},
    };
    ASSERT_EQ(mkdir(path("taken").c_str(), 0755), 0);
    // A file inside makes the directory non-empty, and its text shows afterwards that the failed
    // write did not disturb it.
    put("taken/inside", "kept\n");
    put("plan.sol", "old\n");
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Varlo::write_file_atomically(path(c.target), "new\n", error)) << c.name;
        EXPECT_NE(error.find(c.fragment), std::string::npos) << c.name << ": " << error;
        // The check made ahead of a write must refuse the missing directory too.
        EXPECT_FALSE(Varlo::can_write_beside(path("gone/plan.sol"), error));
    }
    EXPECT_EQ(read_file(path("taken/inside")), "kept\n");
    EXPECT_EQ(names_in(dir).size(), 2u); // plan.sol and taken, nothing else
}

// A full disk, made by a file size limit in a child process: the write of
// the temporary file fails, and the target keeps its old text.
TEST_F(Scratch, AtomicWriteOnAFullDiskLeavesTheOldFileUntouched) {
    put("plan.sol", "old plan\n");
    // The size limit applies to a whole process and a lowered hard limit cannot ordinarily be
    // raised again, so it is set in a child and the parent stays able to write.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process that exceeds the limit. Ignored, it lets the
        // write fail with EFBIG, whose message is the "too large" looked for below.
        std::signal(SIGXFSZ, SIG_IGN);
        // 16 bytes are allowed and 4096 are written, so the limit is hit partway through the
        // temporary file.
        const rlimit limit = {16, 16};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::string error;
        const bool written =
            Varlo::write_file_atomically(path("plan.sol"), std::string(4096, 'x'), error);
        // Assertions in the child would not reach the parent's report, so the verdict travels as
        // the exit status. _exit skips exit handlers and the flushing of buffers copied from the
        // parent.
        _exit(!written && error.find("too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file(path("plan.sol")), "old plan\n");
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"plan.sol"});
}

// Loads the instance anew for each test, so a test may change its route slots without touching the
// next one.
class PlanOfHalves : public testing::Test {
protected:
    Problem pbm;
    void SetUp() override {
        Varlo::Instance_Info info;
        std::string error;
        ASSERT_TRUE(Varlo::load_instance(std::string(VRP_TEST_DATA) + "/vrplib/halves.vrp",
                                         Problem::Rounding::none, pbm, info, error))
            << error;
    }
};

// halves has 6 customers.
TEST_F(PlanOfHalves, ReadPlanTakesEveryCustomerOnceAndNamesTheFault) {
    // The text goes in as it would stand in a .sol file; the expected error is a fragment, not the
    // full message.
    struct Case {
        const char* name;
        const char* text;
        const char* error; // empty: accepted
    };
    const Case cases[] = {
        {"Valid", "Route #1: 2\nRoute #2: 3 6\nRoute #3: 1 5 4\nCost 40.4\n", ""},
        {"BlankLinesAndNoCost", "\nRoute #1: 1 2 3\n\nRoute #2: 4 5 6\n", ""},
        {"EmptyRouteLeftOut", "Route #1:\nRoute #2: 1 2 3 4 5 6\n", ""},
        {"Partial", "Route #1: 2\nRoute #2: 3 6\n", "customer 1 is in no route"},
        {"Duplicated", "Route #1: 1 2 3\nRoute #2: 4 5 6 2\n",
         "line 2: customer 2 is visited twice (routes 1 and 2)"},
        {"DepotIsNoCustomer", "Route #1: 0 1 2 3 4 5 6\n", "line 1: customer 0 is not in"},
        {"BeyondTheInstance", "Route #1: 1 2 3 4 5 6 7\n",
         "customer 7 is not in the instance (1..6)"},
        {"NotANumber", "Route #1: 1 2 x\n", "line 1: 'x' is not a customer number"},
        {"StrangeLine", "Route #1: 1 2 3 4 5 6\nVehicles 2\n", "line 2: neither"},
        {"Empty", "", "customer 1 is in no route"},
    };
    for (const Case& c : cases) {
        Varlo::Plan plan;
        std::string error;
        // The number of customers sets the range: with 6, customer numbers 1 to 6 are accepted,
        // and 0 and 7 are both refused.
        const bool ok = Varlo::read_plan(c.text, pbm.nCustomers(), plan, error);
        EXPECT_EQ(ok, c.error[0] == '\0') << c.name << ": " << error;
        if (!ok) {
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
        }
    }
}

TEST_F(PlanOfHalves, SolutionOfAPlanGivesThePlanBack) {
    Varlo::Plan plan;
    std::string error;
    ASSERT_TRUE(Varlo::read_plan("Route #1: 2\nRoute #2: 3 6\nRoute #3: 1 5 4\n", 6, plan, error));
    Solution sol(pbm);
    ASSERT_TRUE(Varlo::solution_of(plan, sol, error)) << error;
    EXPECT_TRUE(sol.is_permutation());
    EXPECT_EQ(Varlo::plan_of(sol).routes, plan.routes);
    // As many routes as slots fit; one more does not.
    pbm.route_slots(3);
    // A new Solution is built after each change of the slots. Three routes in three slots is the
    // tightest fit; with two slots the conversion must refuse.
    Solution three(pbm);
    ASSERT_TRUE(Varlo::solution_of(plan, three, error)) << error;
    EXPECT_TRUE(three.is_permutation());
    EXPECT_EQ(Varlo::plan_of(three).routes, plan.routes);
    pbm.route_slots(2);
    Solution two(pbm);
    EXPECT_FALSE(Varlo::solution_of(plan, two, error));
    EXPECT_NE(error.find("3 routes, but only 2 route slots"), std::string::npos) << error;
}

TEST_F(PlanOfHalves, FeasibleBestOfferedAnEmptyRecordStaysEmpty) {
    Feasible_Best empty(pbm), other(pbm);
    // Both directions are tried because whatever fitness an empty record carries could look better
    // in one of them; the missing plan has to decide, not the number.
    EXPECT_FALSE(empty.offer(other, minimize));
    EXPECT_FALSE(empty.offer(other, maximize));
    EXPECT_FALSE(empty.found());
    // And a record that holds a plan keeps it.
    Feasible_Best held(pbm);
    held.offer(Solution(pbm), 5.0, 1, 3, 0.0f, 1, maximize);
    EXPECT_FALSE(held.offer(other, maximize));
    EXPECT_TRUE(held.found());
    EXPECT_EQ(held.fitness(), 5.0);
}

// Stagnation counts generations since the feasible best was found, from
// the trial's start while there is none; 0 turns it off.
TEST_F(PlanOfHalves, StagnationEndsATrialNGenerationsAfterTheLastImprovement) {
    // Found at 5 with a limit of 10, generation 14 is 9 generations on and continues, while 15 is
    // 10 on and ends. With nothing found the count runs from 0. In the last case the record is
    // from generation 20 and the trial is at 3: an unsigned 3 - 20 would wrap to 4294967279 and
    // end the trial, so that case must come out false.
    struct Case {
        Varlo::uint32 stagnation;
        bool found;
        Varlo::uint32 found_at, generation;
        bool ends;
    };
    const Case cases[] = {
        {0, true, 0, 4000000000u, false},
        {10, true, 5, 14, false},
        {10, true, 5, 15, true},
        {10, false, 0, 9, false},
        {10, false, 0, 10, true},
        {1, true, 7, 7, false},
        {1, true, 7, 8, true},
        {10, true, 20, 3, false}, // a record from ahead
    };
    for (const Case& c : cases) {
        Feasible_Best best(pbm);
        if (c.found)
            best.offer(Solution(pbm), 1.0, 1, c.found_at, 0.0f, 0, maximize);
        Varlo::Run_Control control;
        control.stagnation(c.stagnation);
        EXPECT_EQ(control.trial_must_end(0.0f, best, c.generation, maximize), c.ends)
            << "stagnation " << c.stagnation << ", found at " << c.found_at << ", generation "
            << c.generation;
    }
}

// Fills in what the tests vary and leaves the other fields at their defaults, which show up in the
// CSV line checked further down as seed 0, 0 routes, no gap and an end of running.
Varlo::Trial_Table::Row row(unsigned int trial, bool feasible, double cost, double time_found) {
    Varlo::Trial_Table::Row r;
    r.trial = trial;
    r.feasible = feasible;
    r.cost = cost;
    r.time_found = time_found;
    return r;
}

TEST(TrialStatistics, OverTheFeasibleTrialsOnly) {
    struct Case {
        const char* name;
        std::vector<Varlo::Trial_Table::Row> rows;
        std::size_t feasible;
        double best, mean, sd, worst, time;
    };
    // A single feasible trial must give a deviation of 0, though the sample formula divides by n -
    // 1. In the last case the infeasible sixth row has cost 0 and time 9: counted, it would pull
    // the best down to 0. Without it the mean is 40 / 8 = 5 and the mean time (7 * 1 + 5) / 8 =
    // 1.5.
    const Case cases[] = {
        {"None", {}, 0, 0, 0, 0, 0, 0},
        {"NoneFeasible", {row(1, false, 0, 0)}, 0, 0, 0, 0, 0, 0},
        {"One", {row(1, true, 10, 2)}, 1, 10, 10, 0, 10, 2},
        // Sample deviation of 2, 4, 4, 4, 5, 5, 7, 9: sqrt(32 / 7).
        {"Eight",
         {row(1, true, 2, 1), row(2, true, 4, 1), row(3, true, 4, 1), row(4, true, 4, 1),
          row(5, true, 5, 1), row(6, false, 0, 9), row(7, true, 5, 1), row(8, true, 7, 1),
          row(9, true, 9, 5)},
         8,
         2,
         5,
         2.138089935299395,
         9,
         1.5},
    };
    for (const Case& c : cases) {
        const Varlo::Trial_Statistics s = Varlo::statistics_of(c.rows);
        EXPECT_EQ(s.trials, c.rows.size()) << c.name;
        EXPECT_EQ(s.feasible, c.feasible) << c.name;
        EXPECT_DOUBLE_EQ(s.best, c.best) << c.name;
        EXPECT_DOUBLE_EQ(s.mean, c.mean) << c.name;
        EXPECT_NEAR(s.standard_deviation, c.sd, 1e-12) << c.name;
        EXPECT_DOUBLE_EQ(s.worst, c.worst) << c.name;
        EXPECT_DOUBLE_EQ(s.mean_time_to_best, c.time) << c.name;
    }
    // Index 3 is the Eight case, so a case inserted before it shifts this check. The line counts
    // nine trials but takes its figures from the eight feasible ones.
    EXPECT_EQ(Varlo::statistics_line(Varlo::statistics_of(cases[3].rows), true),
              "9 trials, 8 feasible: best 2, mean 5, sd 2.14, worst 9; mean time to best 1.50 s");
}

// The record's files: no stale plan at the start, the plan once there is
// one, the document valid at every save, the plan removed when none was found.
TEST_F(Scratch, RunRecordKeepsTheFilesOfTheRun) {
    Problem pbm;
    std::string error;
    ASSERT_NO_FATAL_FAILURE(load_halves(pbm));
    put("best.sol", "stale\n");
    put("run.json", "stale\n");
    Varlo::Run_Record::Settings files;
    files.sol = path("best.sol");
    files.csv = path("runs.csv");
    files.json = path("run.json");
    // Raw JSON members without the enclosing braces; the record places them ahead of trials_run,
    // as the check on the document's start shows.
    files.json_settings = "\"seed\": 3";
    Varlo::Run_Record record(files);
    ASSERT_TRUE(record.open(error)) << error;
    // Opening clears the old plan and document and creates the table at once, so a run that dies
    // early leaves no plan from an earlier run.
    EXPECT_EQ(names_in(dir), std::vector<std::string>{"runs.csv"}); // the old ones removed
    Feasible_Best best(pbm);
    record.update(best, row(1, false, 0, 0), true);
    EXPECT_EQ(names_in(dir).size(), 2u) << "no plan yet: the table and the document only";
    EXPECT_NE(read_file(path("run.json")).find("\"best\": null"), std::string::npos);
    best.offer(Solution(pbm), 1.0, 1, 3, 0.0f, 0, maximize);
    // Same trial number as the infeasible row before, so it takes that row's place.
    record.update(best, row(1, true, 70, 0.5), true);
    const Varlo::Plan plan = Varlo::plan_of(best.solution());
    EXPECT_EQ(read_file(path("best.sol")), Varlo::sol_text(plan, false));
    // The cost of 70 is the row's own figure and not that of the saved plan: the table prints what
    // it is handed.
    EXPECT_NE(read_file(path("runs.csv")).find("\n1,0,70,0,,0,0.500,0.000,0,finished,running\n"),
              std::string::npos)
        << read_file(path("runs.csv"));
    EXPECT_EQ(read_file(path("run.json")), record.json_text(best));
    EXPECT_NE(read_file(path("run.json")).find("{\n  \"seed\": 3,\n  \"trials_run\": ["),
              std::string::npos);
    ASSERT_TRUE(record.finish(best, error)) << error;
    EXPECT_EQ(names_in(dir).size(), 3u);

    // A second run on the same names: open removes the plan saved above, and finishing without a
    // plan must not bring it back. The table and the document remain.
    Varlo::Run_Record nothing(files);
    ASSERT_TRUE(nothing.open(error));
    ASSERT_TRUE(nothing.finish(Feasible_Best(pbm), error)) << error;
    EXPECT_EQ(names_in(dir).size(), 2u) << "no plan: no --sol";

    files.sol = path("gone/best.sol");
    Varlo::Run_Record unwritable(files);
    EXPECT_FALSE(unwritable.open(error));
    EXPECT_NE(error.find("gone/best.sol: cannot write the solution file"), std::string::npos)
        << error;
}

// Between stops and the end, a better plan waits for the interval to pass
// before the files are rewritten; a trial still running is marked so.
TEST_F(Scratch, RunRecordRewritesAtMostOncePerIntervalAndMarksTheRunningTrial) {
    Problem pbm;
    std::string error;
    ASSERT_NO_FATAL_FAILURE(load_halves(pbm));
    Varlo::Run_Record::Settings files;
    files.sol = path("best.sol");
    files.json = path("run.json");
    files.json_settings = "\"seed\": 3";
    // Ten minutes, far longer than the test takes, so no rewrite below can happen because time
    // passed.
    files.interval = 600.0;
    Varlo::Run_Record record(files);
    ASSERT_TRUE(record.open(error)) << error;
    Solution first(pbm), second(pbm);
    // Exchanging two positions keeps the solution a permutation while giving it a different text
    // from the first.
    std::swap(second.pos(0), second.pos(1));
    Feasible_Best best(pbm);
    best.offer(first, 1.0, 1, 3, 0.0f, 0, maximize);
    Varlo::Trial_Table::Row running = row(1, true, 70, 0.5);
    running.interrupted = true;
    record.update(best, running, false); // the first look is due
    const std::string first_text = Varlo::sol_text(Varlo::plan_of(first), false);
    ASSERT_EQ(read_file(path("best.sol")), first_text);
    EXPECT_NE(read_file(path("run.json")).find("\"status\": \"interrupted\""), std::string::npos)
        << read_file(path("run.json"));
    best.offer(second, 2.0, 1, 4, 0.0f, 0, maximize);
    // The better plan is held back here, as the last argument is false and the interval has not
    // passed.
    record.update(best, running, false);
    EXPECT_EQ(read_file(path("best.sol")), first_text) << "rewritten within the interval";
    running.interrupted = false;
    // With true the files are written regardless of the interval, and the pending plan goes out
    // with the row's new status.
    record.update(best, running, true);
    EXPECT_EQ(read_file(path("best.sol")), Varlo::sol_text(Varlo::plan_of(second), false));
    EXPECT_NE(read_file(path("run.json")).find("\"status\": \"finished\""), std::string::npos);
    EXPECT_EQ(read_file(path("run.json")).find("interrupted"), std::string::npos);
}

// A file that cannot be saved (here its name taken by a directory after the
// start) is the error reported, and the other files are saved all the same.
TEST_F(Scratch, RunRecordSavesTheOthersWhenOneFails) {
    Problem pbm;
    std::string error;
    ASSERT_NO_FATAL_FAILURE(load_halves(pbm));
    Varlo::Run_Record::Settings files;
    files.sol = path("best.sol");
    files.csv = path("runs.csv");
    files.json = path("run.json");
    files.json_settings = "\"seed\": 3";
    Varlo::Run_Record record(files);
    ASSERT_TRUE(record.open(error)) << error;
    // The directory is made after open, which has already accepted the name, so the failure arises
    // at a save in mid-run. A file cannot be renamed over a directory.
    ASSERT_EQ(mkdir(path("best.sol").c_str(), 0755), 0);
    Feasible_Best best(pbm);
    best.offer(Solution(pbm), 1.0, 1, 3, 0.0f, 0, maximize);
    // update hands back no error here; the failure is picked up from finish, which must report it
    // even though the table and the document were written.
    record.update(best, row(1, true, 70, 0.5), false);
    EXPECT_FALSE(record.finish(best, error));
    EXPECT_NE(error.find("best.sol: cannot write the solution file"), std::string::npos) << error;
    EXPECT_NE(read_file(path("runs.csv")).find("\n1,0,70,"), std::string::npos);
    EXPECT_EQ(read_file(path("run.json")), record.json_text(best));
}

} // namespace
