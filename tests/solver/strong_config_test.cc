// The shipped configuration run/strong.cfg, read as the program reads it and
// cut to a few generations: seeded sequential runs reach the best known plans
// of small instances, and every operator line of the file is taken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "Quorra/random.hh"
#include "pro/Operator_Pool.hh"
#include "pro/SetUpParams.hh"
#include "pro/Solver_Seq.hh"
#include "req/Problem.hh"

namespace {

const std::string kShipped = std::string(VRP_TEST_DATA) + "/../../run/strong.cfg";

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file with its generations per trial (the second number of General)
// replaced; the reader counts any line that starts with a number.
std::string with_generations(const std::string& text, int generations) {
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    int numbers = 0;
    bool general = true;
    while (std::getline(in, line)) {
        if (line.rfind("Selections", 0) == 0)
            general = false;
        if (general && !line.empty() && line[0] >= '0' && line[0] <= '9' && ++numbers == 2)
            line = std::to_string(generations) + line.substr(line.find_first_not_of("0123456789"));
        out << line << "\n";
    }
    return out.str();
}

struct Case {
    const char* instance;
    long seed;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.instance; }

class StrongConfiguration : public testing::TestWithParam<Case> {};

TEST_P(StrongConfiguration, ReachesTheBestKnownPlanInAFewGenerations) {
    Varlo::Problem pbm;
    std::ifstream instance(std::string(VRP_TEST_DATA) + "/" + GetParam().instance);
    ASSERT_TRUE(instance.good());
    instance >> pbm;
    Varlo::Operator_Pool pool(pbm);
    Varlo::SetUpParams params(pool);
    std::istringstream cfg(with_generations(read_file(kShipped), 40));
    cfg >> params;
    ASSERT_EQ(params.intra_operators_size(), 3u);
    ASSERT_EQ(params.nb_evolution_steps(), 40u);

    Varlo::Solver_Seq solver(pbm, params);
    random_seed(GetParam().seed); // the solver seeds itself from the clock
    testing::internal::CaptureStdout();
    solver.run();
    testing::internal::GetCapturedStdout();
    // Every leg of the plan's routes (n + K of them) carries one service time.
    const double services =
        static_cast<double>(pbm.nCustomers() + pbm.route_slots()) * pbm.service_time();
    const double travel = 10000000.0 - solver.global_best_solution().fitness() - services;
    EXPECT_LT(travel, pbm.best_cost() * 1.005) << GetParam().instance;
}

INSTANTIATE_TEST_SUITE_P(Shipped, StrongConfiguration,
                         testing::Values(Case{"CMT01.txt", 1}, Case{"CMT06.txt", 2}),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.instance).substr(0, 5);
                         });

} // namespace
