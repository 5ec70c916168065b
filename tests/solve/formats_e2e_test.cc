// vrp-solve on the other edge-weight types: a matrix file gives the run of
// the Euclidean file it was written from, and a GEO instance is costed in
// TSPLIB's integers against the cost of the plan beside it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "../driver/run_dir.hh"

namespace {

const std::string vrplib = std::string(VRP_TEST_DATA) + "/vrplib/";

std::string last_line(const std::string& text) {
    std::istringstream in(text);
    std::string line, last;
    while (std::getline(in, line))
        last = line;
    return last;
}

class SolveFormats : public testing::Test {
protected:
    RunDir dir;
    int solve(const std::string& args) { return dir.run("'" VRP_SOLVE "' " + args); }
};

// The same legs, the same draws: the same plan from the same seed.
TEST_F(SolveFormats, MatrixFileRunsAsItsEuclideanFile) {
    dir.copy_in(vrplib + "halves.vrp", "halves.vrp");
    dir.copy_in(vrplib + "halves-lower-diag-row.vrp", "matrix.vrp");
    const std::string args = " --generations 60 --seed 4 --best-known 1 --quiet";
    ASSERT_EQ(solve("halves.vrp" + args), 0) << dir.err();
    const std::string euclidean = dir.out();
    ASSERT_EQ(solve("matrix.vrp" + args), 0) << dir.err();
    EXPECT_EQ(dir.out(), euclidean);
}

// burma14 as one vehicle: its optimal tour is 3323, so no plan costs less.
TEST_F(SolveFormats, GeoPlanCostsAnIntegerNoLessThanTheOptimum) {
    dir.copy_in(vrplib + "burma14-geo.vrp", "burma14.vrp");
    dir.copy_in(vrplib + "burma14-geo.sol", "burma14.sol");
    ASSERT_EQ(solve("burma14.vrp --vehicles 1 --generations 200 --seed 2"), 0) << dir.err();
    EXPECT_NE(dir.err().find("best known 3323 (burma14.sol)"), std::string::npos) << dir.err();
    const std::string cost = last_line(dir.out());
    ASSERT_EQ(cost.rfind("Cost ", 0), 0u) << dir.out();
    const double value = std::atof(cost.c_str() + 5);
    EXPECT_GE(value, 3323.0);
    EXPECT_EQ(cost, "Cost " + std::to_string(static_cast<long>(value))) << cost;
}

} // namespace
