// One distance matrix per host: a Problem whose matrix lives in the host's
// shared window holds the values of a private one, and a search on it gives
// the same plans. Run alone and under mpiexec with several processes, which
// then fill the rows in turn.
#include <mpi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Quorra/netstream.hh"
#include "Quorra/random.hh"
#include "req/Local_Search.hh"
#include "req/Problem.hh"
#include "req/Route_Split.hh"
#include "req/Solution.hh"

using Varlo::Local_Search;
using Varlo::Problem;
using Varlo::Route_Split;
using Varlo::Solution;

namespace {

void read_into(Problem& pbm, const std::string& name) {
    const std::string path = std::string(VRP_TEST_DATA) + "/" + name;
    std::ifstream is(path);
    std::string error;
    ASSERT_TRUE(pbm.read(is, path.c_str(), error)) << error;
}

void build_into(Problem& pbm, int n, Problem::Rounding rounding) {
    std::mt19937 gen(11);
    std::uniform_int_distribution<int> coord(0, 300), demand(1, 9);
    std::vector<double> x{150}, y{150};
    std::vector<int> demands{0};
    for (int i = 1; i <= n; i++) {
        x.push_back(coord(gen) + 0.25);
        y.push_back(coord(gen));
        demands.push_back(demand(gen));
    }
    pbm.build(x, y, demands, 40, 400.0, 2, 0.0, rounding);
}

void expect_same_matrix(const Problem& shared, const Problem& own) {
    ASSERT_TRUE(shared.shared_on_host());
    ASSERT_FALSE(own.shared_on_host());
    EXPECT_TRUE(shared == own);
    for (int i = 0; i <= own.nCustomers(); i++)
        for (int j = 0; j <= own.nCustomers(); j++)
            ASSERT_EQ(shared.distance_row(i)[j], own.distance(i, j)) << i << " " << j;
}

// The same seeded draws, split and descent on both; the tours must agree.
std::vector<int> searched(const Problem& pbm) {
    srand48(21);
    srand(21);
    Solution sol(pbm);
    sol.initialize();
    Route_Split split;
    split.split(sol);
    Local_Search search;
    search.improve(sol);
    const int* t = sol.routes().get_first();
    return std::vector<int>(t, t + sol.dimension());
}

TEST(SharedMatrix, ReadGivesThePrivateValuesAndPlans) {
    Problem shared, own;
    shared.share_on_host(true);
    read_into(shared, "CMT05.txt");
    read_into(own, "CMT05.txt");
    expect_same_matrix(shared, own);
    EXPECT_EQ(searched(shared), searched(own));
}

TEST(SharedMatrix, BuildGivesThePrivateValuesAndPlansExactOrRounded) {
    for (Problem::Rounding rounding :
         {Problem::Rounding::none, Problem::Rounding::nearest_integer}) {
        Problem shared, own;
        shared.share_on_host(true);
        build_into(shared, 230, rounding);
        build_into(own, 230, rounding);
        expect_same_matrix(shared, own);
        EXPECT_EQ(searched(shared), searched(own));
    }
}

TEST(SharedMatrix, CopiesShareTheBlockAndOutliveTheOriginal) {
    std::unique_ptr<Problem> shared(new Problem);
    shared->share_on_host(true);
    read_into(*shared, "CMT01.txt");
    Problem own;
    read_into(own, "CMT01.txt");
    Problem copy(*shared);
    EXPECT_EQ(copy.distance_row(3), shared->distance_row(3));
    shared.reset();
    EXPECT_TRUE(copy == own);
}

// A second instance read into the same Problem replaces the block.
TEST(SharedMatrix, ReadingAgainReplacesTheBlock) {
    Problem shared, own;
    shared.share_on_host(true);
    read_into(shared, "CMT01.txt");
    read_into(shared, "CMT06.txt");
    read_into(own, "CMT06.txt");
    expect_same_matrix(shared, own);
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    NetStream::init(argc, argv);
    const int local = RUN_ALL_TESTS();
    int global = 0;
    MPI_Allreduce(&local, &global, 1, MPI_INT, MPI_MAX, MPI_COMM_WORLD);
    NetStream::finalize();
    return global;
}
