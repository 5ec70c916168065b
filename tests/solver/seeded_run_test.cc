// Seeded whole runs of the document's operators: the plan found, its fitness
// and the generators' state afterwards were recorded on the code before route
// slots and the route operators existed. A change that shifts one draw or one
// decision of those operators changes these figures.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Quorra/random.hh"
#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver_Seq.hh"
#include "req/Problem.hh"

namespace {

// Reals are kept as text so that a mismatch shows all their digits and the comparison has no
// tolerance.
struct SeededRun {
    const char* name;
    const char* instance;
    const char* config;
    long seed;
    const char* fitness;   // global best, "%.17g"
    std::uint64_t tour;    // FNV-1a of the global best tour's entries
    int next_int;          // rand() after the run
    const char* next_real; // drand48() after the run, "%.17g"
};

// Found by GoogleTest through argument lookup; without it a failing parameter would be printed as
// raw bytes.
void PrintTo(const SeededRun& r, std::ostream* os) { *os << r.name; }

// Two trials of 200 generations with population 60 and 60 offspring. This is the one configuration
// here with an inter-operator line.
const char* const kExample = "General\n2\n200\n60\n60\n1\n0\n"
                             "Selections\n1 2\n4 0\n"
                             "Intra-Operators\n0 0.8\n1 0.01\n"
                             "Inter-Operators\n0 25 1 1 2 5 1\n"
                             "LAN-configuration\n10\n0\n1\n";

// One trial of 60 generations with more offspring (30) than population (20), running
// intra-operators 2 to 5 at rate 0.5 and then 1 at 0.3.
const char* const kEveryCrossover = "General\n1\n60\n20\n30\n0\n0\n"
                                    "Selections\n2 0\n3 3\n"
                                    "Intra-Operators\n2 0.5\n3 0.5\n4 0.5\n5 0.5\n1 0.3\n"
                                    "LAN-configuration\n10\n0\n1\n";

const char* const kRandomAndWorst = "General\n1\n80\n16\n16\n1\n0\n"
                                    "Selections\n0 0\n5 0\n"
                                    "Intra-Operators\n0 1.0\n1 0.5\n"
                                    "LAN-configuration\n10\n0\n1\n";

// Folds each entry in as one whole 64-bit word, with the product wrapping modulo 2^64. Multiplying
// after each XOR makes the result depend on order, so the same customers visited in another
// sequence give another value.
std::uint64_t fnv(const Varlo::Solution& sol) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned int i = 0; i < sol.dimension(); i++) {
        h ^= static_cast<std::uint64_t>(sol.pos(static_cast<int>(i)));
        h *= 1099511628211ull;
    }
    return h;
}

// Seventeen significant digits identify a double uniquely, so equal text means the same finite
// value, not merely a close one. The longest such text, with sign and exponent, fits well within
// 40 characters.
std::string exact(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", x);
    return text;
}

class SeededRuns : public testing::TestWithParam<SeededRun> {};

TEST_P(SeededRuns, FindTheRecordedPlan) {
    const SeededRun& r = GetParam();
    Varlo::Problem pbm;
    std::ifstream instance(std::string(VRP_TEST_DATA) + "/" + r.instance);
    ASSERT_TRUE(instance.good()) << r.instance;
    // Read before the pool is built on the problem; the parameters in turn are built on the pool.
    instance >> pbm;
    Varlo::Operator_Pool pool(pbm);
    Varlo::SetUpParams params(pool);
    std::istringstream cfg(r.config);
    cfg >> params;

    Varlo::Solver_Seq solver(pbm, params);
    // Must come after the solver is constructed, because the solver seeds itself from the clock,
    // and before run(), which makes the draws being pinned.
    random_seed(r.seed);
    solver.run();

    const Varlo::Solution best = solver.global_best_solution();
    EXPECT_EQ(exact(best.fitness()), r.fitness);
    EXPECT_EQ(fnv(best), r.tour);
    // Drawing once more from both generators catches a change in the number of draws even when the
    // plan found is still the same.
    EXPECT_EQ(rand(), r.next_int);
    EXPECT_EQ(exact(drand48()), r.next_real);
}

// For example, 9999954.0164115448 is a cost of about 45.98 on tiny.txt, above its best known
// 40.02, so that run was not cut short by reaching it. An intended change of operator behaviour
// needs all four figures of a run recorded anew.
const SeededRun kRuns[] = {
    {"ExampleOnCmt01", "CMT01.txt", kExample, 20261221, "9999437.5512701515",
     12414557400935001800ull, 1927035656, "0.73924401210729584"},
    {"EveryCrossoverOnCmt05", "CMT05.txt", kEveryCrossover, 7, "9998289.1976750661",
     17170666572561444058ull, 129561572, "0.19351794864088845"},
    {"RandomAndWorstOnTiny", "tiny.txt", kRandomAndWorst, 99, "9999954.0164115448",
     3863040261009507164ull, 1065550054, "0.76002760533139835"},
};

// GoogleTest accepts only letters, digits and underscores in these suffixes and requires them to
// be unique, which limits what a run may be called.
INSTANTIATE_TEST_SUITE_P(Recorded, SeededRuns, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<SeededRun>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
