// What vrp-solve writes: CVRPLIB solutions, the per-trial table, costs, and
// the seeds it derives.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "req/Problem.hh"
#include "req/Solution.hh"
#include "solve/Instance.hh"
#include "solve/Plan.hh"
#include "solve/Seeds.hh"

namespace {

using Varlo::Problem;
using Varlo::Solution;

std::string vrplib(const std::string& name) {
    return std::string(VRP_TEST_DATA) + "/vrplib/" + name;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The routes of a CVRPLIB .sol file as a tour of the instance: customers
// in route order, one separator after each route, the unused ones last.
void tour_from_sol(const std::string& sol, Solution& s) {
    std::istringstream lines(sol);
    std::string line;
    const int n = s.pbm().nCustomers();
    int next_separator = n + 1, at = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("Route #", 0) != 0)
            continue;
        std::istringstream fields(line.substr(line.find(':') + 1));
        for (int v; fields >> v;)
            s.pos(at++) = v;
        s.pos(at++) = next_separator++;
    }
    while (at < static_cast<int>(s.dimension()))
        s.pos(at++) = next_separator++;
}

class SolFormat : public testing::TestWithParam<const char*> {};

// The routes come back exactly as CVRPLIB writes them, the cost to the
// precision of the file.
TEST_P(SolFormat, MatchesTheCvrplibFile) {
    const std::string name = GetParam();
    Problem pbm;
    Varlo::Instance_Info info;
    std::string error;
    ASSERT_TRUE(
        Varlo::load_instance(vrplib(name + ".vrp"), Problem::Rounding::none, pbm, info, error));
    const std::string expected = read_file(vrplib(name + ".sol"));
    Solution s(pbm);
    tour_from_sol(expected, s);
    ASSERT_TRUE(s.is_permutation());
    EXPECT_TRUE(s.feasible());
    const Varlo::Plan plan = Varlo::plan_of(s);
    const std::string text = Varlo::sol_text(plan, false);
    const std::string routes_expected = expected.substr(0, expected.find("Cost"));
    EXPECT_EQ(text.substr(0, text.find("Cost")), routes_expected);
    double stated = 0;
    ASSERT_TRUE(Varlo::read_sol_cost(vrplib(name + ".sol"), stated));
    EXPECT_NEAR(plan.cost, stated, 5e-3);
    // Fifteen significant digits: the cost reads back as it was.
    double written = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + text.find("Cost") + 5, "%lf", &written), 1);
    EXPECT_NEAR(written, plan.cost, 1e-12 * plan.cost);
    EXPECT_NEAR(Varlo::fitness_of_feasible_cost(pbm, plan.cost), s.fitness(), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Instances, SolFormat, testing::Values("CMT01", "CMT06", "halves"));

TEST(SolFormatRounded, IntegerCost) {
    EXPECT_EQ(Varlo::format_cost(41.0, true), "41");
    EXPECT_EQ(Varlo::format_cost(27591.0, true), "27591");
    Varlo::Plan plan;
    plan.routes = {{3, 6}, {1}};
    plan.cost = 41;
    EXPECT_EQ(Varlo::sol_text(plan, true), "Route #1: 3 6\nRoute #2: 1\nCost 41\n");
}

TEST(SolFormat, EmptyRoutesAreLeftOutAndRoutesNumberedFromOne) {
    Problem pbm;
    Varlo::Instance_Info info;
    std::string error;
    ASSERT_TRUE(Varlo::load_instance(vrplib("halves.vrp"), Problem::Rounding::nearest_integer, pbm,
                                     info, error));
    Solution s(pbm); // 6 customers, separators 7..21
    const std::vector<int> tour{7, 8, 2, 9, 3, 6, 10, 11, 1, 5, 4};
    for (std::size_t i = 0; i < tour.size(); i++)
        s.pos(static_cast<int>(i)) = tour[i];
    for (int v = 12, i = static_cast<int>(tour.size()); v <= 21; v++, i++)
        s.pos(i) = v;
    ASSERT_TRUE(s.is_permutation());
    const Varlo::Plan plan = Varlo::plan_of(s);
    ASSERT_EQ(plan.routes.size(), 3u);
    EXPECT_EQ(plan.routes[0], std::vector<int>{2});
    EXPECT_EQ(plan.routes[1], (std::vector<int>{3, 6}));
    EXPECT_EQ(plan.routes[2], (std::vector<int>{1, 5, 4}));
    EXPECT_EQ(plan.cost, std::floor(plan.cost)); // rounded legs add up to an integer
}

TEST(TrialTable, HeaderAndRowsOnDiskAsWritten) {
    char tmpl[] = "/tmp/vrp-solve-csv-XXXXXX";
    const int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    {
        Varlo::Trial_Table table;
        ASSERT_TRUE(table.open(tmpl, false));
        Varlo::Trial_Table::Row row;
        row.trial = 1;
        row.seed = 18446744073709551615ull;
        row.feasible = true;
        row.cost = 524.611;
        row.routes = 5;
        row.has_gap = true;
        row.best_known = 524.0;
        row.generation_found = 812;
        row.time_found = 2.3456;
        row.trial_time = 10.0;
        row.generations = 123456;
        row.end = Varlo::Trial_End::time_limit;
        ASSERT_TRUE(table.write(row));
        Varlo::Trial_Table::Row none;
        none.trial = 2;
        none.seed = 7;
        none.trial_time = 1.5;
        none.generations = 10;
        none.end = Varlo::Trial_End::generations;
        ASSERT_TRUE(table.write(none));
        // Still open: the rows must already be in the file.
        EXPECT_EQ(read_file(tmpl),
                  std::string(Varlo::Trial_Table::header()) +
                      "\n1,18446744073709551615,524.611,5,+0.117,812,2.346,10.000,123456,"
                      "finished,time_limit\n2,7,,,,,,1.500,10,finished,generations\n");
        // A trial's row is replaced, not repeated: here the second trial is
        // seen while it runs, then at its end.
        none.interrupted = true;
        none.end = Varlo::Trial_End::running;
        ASSERT_TRUE(table.write(none));
        EXPECT_EQ(read_file(tmpl).substr(read_file(tmpl).rfind("\n2,")),
                  "\n2,7,,,,,,1.500,10,interrupted,running\n");
        none.interrupted = false;
        none.generations = 11;
        none.end = Varlo::Trial_End::stagnation;
        ASSERT_TRUE(table.write(none));
        EXPECT_EQ(read_file(tmpl).substr(read_file(tmpl).rfind("\n2,")),
                  "\n2,7,,,,,,1.500,11,finished,stagnation\n");
    }
    std::remove(tmpl);
    EXPECT_FALSE(Varlo::Trial_Table().open("/nonexistent-dir/x.csv", false));
}

TEST(Seeds, TrialOneRunsFromTheRunSeedLaterTrialsFromTheirOwn) {
    std::set<std::uint64_t> seen;
    for (std::uint64_t run : {0ull, 1ull, 2ull, 18446744073709551615ull}) {
        EXPECT_EQ(Varlo::trial_seed(run, 1), run);
        for (unsigned int t = 2; t <= 50; t++)
            seen.insert(Varlo::trial_seed(run, t));
    }
    EXPECT_EQ(seen.size(), 4u * 49u);
    // Not the run seed shifted: trial 2 of seed S is not trial 1 of seed S + 1.
    EXPECT_NE(Varlo::trial_seed(5, 2), 6u);
}

// Recorded seeds: a trial of an old run repeats as `--seed <its seed>`
// only while these stay. Two seeds K apart (the trial multiplier) must not
// give shifted streams: trial t + 1 of S is not trial t of S + K.
TEST(Seeds, TrialSeedsAreTheRecordedOnesAndNotShiftedCopies) {
    const struct {
        std::uint64_t run;
        unsigned int trial;
        std::uint64_t seed;
    } recorded[] = {{1, 2, 0x9fed0a0d33b6242eull},
                    {1, 3, 0xc656510d9f3a805full},
                    {5, 2, 0x76b8404c27ff798aull},
                    {12345, 7, 0xba12922f8f9d3f5aull},
                    {18446744073709551615ull, 2, 0xa3300de2fc7fadfcull}};
    for (const auto& r : recorded)
        EXPECT_EQ(Varlo::trial_seed(r.run, r.trial), r.seed) << r.run << " trial " << r.trial;
    const std::uint64_t k = 0xD1B54A32D192ED03ull;
    for (std::uint64_t run : {1ull, 77ull})
        for (unsigned int t = 2; t <= 10; t++)
            EXPECT_NE(Varlo::trial_seed(run, t + 1), Varlo::trial_seed(run + k, t));
}

TEST(Seeds, SplitmixReferenceValueAndDistinctProcessSeeds) {
    // The first output of the reference splitmix64 generator started at 0.
    EXPECT_EQ(Varlo::splitmix64(0), 0xE220A8397B1DCDAFull);
    std::set<std::uint64_t> seen;
    for (std::uint64_t run = 0; run < 64; run++)
        for (int rank = 0; rank < 64; rank++)
            seen.insert(Varlo::process_seed(run, rank));
    EXPECT_EQ(seen.size(), 64u * 64u);
    // Not a plain sum: seed N on rank 1 differs from seed N + 1 on rank 0.
    EXPECT_NE(Varlo::process_seed(5, 1), Varlo::process_seed(6, 0));
}

TEST(Seeds, SameSeedSameDrawsInBothGenerators) {
    Varlo::seed_generators(Varlo::process_seed(42, 3));
    const double real = drand48();
    const int integer = rand();
    Varlo::seed_generators(Varlo::process_seed(42, 3));
    EXPECT_EQ(drand48(), real);
    EXPECT_EQ(rand(), integer);
    Varlo::seed_generators(Varlo::process_seed(42, 4));
    EXPECT_NE(drand48(), real);
}

} // namespace
