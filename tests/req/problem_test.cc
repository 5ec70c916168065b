/*
 * Checks Problem as a parser, as a value that is copied and compared, and as a source of
 * distances. Instances come from short literals, from files under VRP_TEST_DATA or from coordinate
 * vectors handed to build(), and the tests read the result back through the accessors. A
 * parameterized suite feeds defective files to read() and pins the message, while death tests
 * cover the paths that end the process. Later tests hold build() against read(), copies against
 * their source, and legs computed on demand against a stored table. No Problem is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "req/Problem.hh"
#include "req_support.hh"

using req_test::problem_from;
using req_test::problem_from_file;
using Varlo::Problem;

TEST(ProblemRead, HeaderFieldsInOrder) {
    // The header order is customers, capacity, route time, service time, best cost. The direction
    // checked last has no field in the text.
    auto pbm = problem_from("2 160 200 10 524.61\n0 0\n3 4 5\n6 8 7\n");
    EXPECT_EQ(pbm->nCustomers(), 2);
    EXPECT_EQ(pbm->capacity(), 160);
    EXPECT_DOUBLE_EQ(pbm->maxRouteTime(), 200.0);
    EXPECT_EQ(pbm->service_time(), 10);
    EXPECT_DOUBLE_EQ(pbm->best_cost(), 524.61);
    EXPECT_EQ(pbm->direction(), maximize);
}

TEST(ProblemRead, IntegralBestCostAndTrailingTextIgnored) {
    // Leading blanks and tabs separate fields as single spaces do. The demand is the third field
    // of a customer line, so 5 is taken and the 6 and 7 after it are dropped.
    auto pbm = problem_from("  1\t10 100 0 524 extra words\n0 0 ignored\n3 4 5 6 7\n");
    EXPECT_DOUBLE_EQ(pbm->best_cost(), 524.0);
    EXPECT_EQ(pbm->demand(1), 5);
}

TEST(ProblemRead, DistancesCarryTheServiceTime) {
    // Customer 1 at (3,4) lies 5 from the depot, so a service time of 10 makes the stored leg 15.
    auto plain = problem_from(req_test::two_customers(0));
    auto served = problem_from(req_test::two_customers(10));
    EXPECT_DOUBLE_EQ(plain->distance(0, 1), 5.0);
    EXPECT_DOUBLE_EQ(served->distance(0, 1), 15.0);
    for (int i = 0; i <= 2; i++) {
        EXPECT_DOUBLE_EQ(plain->distance(i, i), 0.0);
        // The service time is added to the diagonal too, so a point's distance to itself is 10
        // here and not 0.
        EXPECT_DOUBLE_EQ(served->distance(i, i), 10.0);
        for (int j = 0; j <= 2; j++)
            EXPECT_EQ(served->distance(i, j), served->distance(j, i));
    }
}

TEST(ProblemRead, DepotDemandIsZeroAndOddValuesAreTakenAsTheyCome) {
    // A depot line with a third field, a negative demand and a capacity of 0.
    auto pbm = problem_from("2 0 100 0 0\n0 0 99\n1 1 -4\n2 2 3\n");
    // The 99 on the depot line is ignored and does not become the depot's demand.
    EXPECT_EQ(pbm->demand(0), 0);
    EXPECT_EQ(pbm->demand(1), -4);
    EXPECT_EQ(pbm->capacity(), 0);
}

TEST(ProblemRead, LineOf199CharactersIsAccepted) {
    std::string customer = "3 4 5";
    // Blanks pad the line to exactly 199 characters, the longest accepted length;
    // instance-long-line.txt covers the refusal beyond it.
    customer += std::string(199 - customer.size(), ' ');
    ASSERT_EQ(customer.size(), 199u);
    auto pbm = problem_from("1 10 100 0 0\n0 0\n" + customer + "\n");
    EXPECT_EQ(pbm->demand(1), 5);
    // The last line may lack its line break.
    auto last = problem_from("1 10 100 0 0\n0 0\n" + customer);
    EXPECT_EQ(last->demand(1), 5);
}

TEST(ProblemRead, ZeroCustomers) {
    // With no customers the depot is still a point, so distance(0, 0) exists and holds just the
    // service time, 3.
    auto pbm = problem_from("0 10 100 3 0\n0 0\n");
    EXPECT_EQ(pbm->nCustomers(), 0);
    EXPECT_DOUBLE_EQ(pbm->distance(0, 0), 3.0);
}

TEST(ProblemRead, BundledInstance) {
    auto pbm = req_test::problem_from_file("CMT06.txt");
    EXPECT_EQ(pbm->nCustomers(), 50);
    EXPECT_EQ(pbm->service_time(), 10);
    EXPECT_DOUBLE_EQ(pbm->maxRouteTime(), 200.0);
    EXPECT_DOUBLE_EQ(pbm->best_cost(), 555.43);
}

// One defective file, the line its error must name and a fragment the message must contain.
struct BrokenInstance {
    const char* file;
    int line;
    const char* what;
};

// GoogleTest finds this overload by argument-dependent lookup and shows the file name for a
// failing case; without it the struct would be printed as raw bytes.
void PrintTo(const BrokenInstance& c, std::ostream* os) { *os << c.file; }

class ProblemReadBroken : public testing::TestWithParam<BrokenInstance> {};

TEST_P(ProblemReadBroken, ErrorNamesFileAndLine) {
    const BrokenInstance& c = GetParam();
    std::string path = std::string(VRP_TEST_DATA) + "/" + c.file;
    std::ifstream is(path);
    // Stops here if the file cannot be opened, since an unreadable stream could otherwise pass for
    // an empty instance.
    ASSERT_TRUE(is.good()) << path;
    Problem pbm;
    std::string error;
    EXPECT_FALSE(pbm.read(is, path.c_str(), error));
    // rfind with start position 0 can match just at the beginning, so this demands that the
    // message starts with "<path>: line N: " and not merely that it contains it.
    EXPECT_EQ(error.rfind(path + ": line " + std::to_string(c.line) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_EQ(pbm.nCustomers(), 0); // left as it was
}

INSTANTIATE_TEST_SUITE_P(
    Defects, ProblemReadBroken,
    testing::Values(BrokenInstance{"instance-empty.txt", 1, "missing header"},
                    BrokenInstance{"instance-short-header.txt", 1, "five numbers"},
                    BrokenInstance{"instance-negative-customers.txt", 1, "negative"},
                    BrokenInstance{"instance-missing-depot.txt", 2, "missing depot"},
                    BrokenInstance{"instance-short-depot.txt", 2, "depot"},
                    BrokenInstance{"instance-non-numeric.txt", 4, "customer 2"},
                    BrokenInstance{"instance-short-customer.txt", 3, "customer 1"},
                    BrokenInstance{"instance-missing-customer.txt", 5,
                                   "missing line of customer 3"},
                    BrokenInstance{"instance-long-line.txt", 3, "longer than 199"},
                    BrokenInstance{"instance-out-of-range.txt", 3, "out of range"}),
    [](const testing::TestParamInfo<BrokenInstance>& info) {
        std::string name = info.param.file;
        // Test names may hold only letters, digits and underscores, hence the cut and the
        // replacement below: "instance-long-line.txt" has 22 characters, 22 - 9 - 4 leaves 9, and
        // "long-line" becomes "long_line". The names must also stay unique within the suite.
        name = name.substr(9, name.size() - 9 - 4); // between "instance-" and ".txt"
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

TEST(ProblemRead, FailedReadKeepsThePreviousInstance) {
    auto pbm = problem_from(req_test::two_customers(0));
    // The header promises 5 customers and one follows, so the failure comes after the header, the
    // depot and a customer have parsed. None of that may reach the Problem that already holds an
    // instance.
    std::istringstream broken("5 10 100 0 0\n0 0\n1 1 1\n");
    std::string error;
    EXPECT_FALSE(pbm->read(broken, "broken", error));
    EXPECT_EQ(pbm->nCustomers(), 2);
    EXPECT_DOUBLE_EQ(pbm->distance(1, 2), 5.0);
}

TEST(ProblemReadDeathTest, StreamOperatorEndsWithTheLine) {
    // The block runs in a child process, and the pattern is matched against what the child writes
    // to standard error. The exit code keeps just the low eight bits of the status, so exit(-1)
    // also shows as 255.
    EXPECT_EXIT(
        {
            std::istringstream is("3 10 100 0 0\n0 0\n1 1 1\n");
            Problem pbm;
            is >> pbm;
        },
        testing::ExitedWithCode(255), "line 4: missing line of customer 2");
}

TEST(ProblemReadDeathTest, CountTooLargeToHoldIsMessage7) {
    std::string path = std::string(VRP_TEST_DATA) + "/instance-huge-customers.txt";
    // Only standard error is matched, so the child points descriptor 1 at it before reading. The
    // parent's standard output is untouched.
    EXPECT_EXIT(
        {
            dup2(2, 1); // the numbered message goes to standard output
            std::ifstream is(path);
            Problem pbm;
            std::string error;
            pbm.read(is, path.c_str(), error);
        },
        testing::ExitedWithCode(255), "Error: No avalible memory for \"malloc\" operation !!");
}

TEST(ProblemCopy, CopyComparesEqualWhateverTheBestCost) {
    auto a = problem_from("2 10 100 0 524.61\n0 0\n3 4 5\n6 8 7\n");
    Problem b;
    b = *a;
    EXPECT_TRUE(b == *a);
    EXPECT_FALSE(b != *a);
    // Equality holds above although the best costs differ, 0 against 524.61, so operator== leaves
    // that field out.
    EXPECT_DOUBLE_EQ(b.best_cost(), 0.0); // not copied by assignment
    Problem c(*a);
    EXPECT_TRUE(c == *a);
    // Assigning an object to itself must not release or clear the data it is about to copy.
    b = b;
    EXPECT_TRUE(b == *a);
}

TEST(ProblemCopy, DifferencesBreakEquality) {
    auto base = problem_from(req_test::two_customers(0));
    // Each instance below departs from the base in one input: service time 1 for 0, route time 99
    // for 100, demand 6 for 5, or customer 1 moved from (3,4) to (3,5). The last comparison is
    // with an empty Problem.
    EXPECT_TRUE(*base != *problem_from(req_test::two_customers(1)));          // service time
    EXPECT_TRUE(*base != *problem_from(req_test::two_customers(0, 99)));      // route time
    EXPECT_TRUE(*base != *problem_from("2 10 100 0 0\n0 0\n3 4 6\n6 8 7\n")); // a demand
    EXPECT_TRUE(*base != *problem_from("2 10 100 0 0\n0 0\n3 5 5\n6 8 7\n")); // a distance
    EXPECT_TRUE(*base != Problem());
}

TEST(ProblemPrint, LayoutOfTheInstance) {
    auto pbm = problem_from(req_test::two_customers(0));
    std::ostringstream os;
    os << *pbm;
    // The matrix and the demand list both include the depot as index 0, so two customers print
    // three rows of each.
    EXPECT_EQ(os.str(), "\n\n"
                        "  Vehicle capacity: 10\n"
                        "  Number of Customers: 2\n"
                        "  Service time: 0\n"
                        "  Max Time for any route: 100\n"
                        "  Distances: \n"
                        " 0 5 10\n"
                        " 5 0 5\n"
                        " 10 5 0\n"
                        "\n"
                        "  Demand for each customer: \n"
                        "  0\t0\n"
                        "  1\t5\n"
                        "  2\t7\n");
}

namespace {

// The coordinates of an instance file, the depot first.
void coordinates_of(const std::string& path, std::vector<double>& x, std::vector<double>& y,
                    std::vector<int>& demand, int& capacity, int& service, double& max_time) {
    // Plain extraction skips line breaks and knows no trailing text, so this suits only files
    // whose lines hold exactly the expected fields. An extra word would make the following reads
    // fail.
    std::ifstream in(path);
    int n = 0;
    double best = 0;
    in >> n >> capacity >> max_time >> service >> best;
    // One element more than there are customers, so an index is the customer's number; the depot's
    // demand keeps the 0 set here.
    x.assign(n + 1, 0);
    y.assign(n + 1, 0);
    demand.assign(n + 1, 0);
    in >> x[0] >> y[0];
    for (int i = 1; i <= n; i++)
        in >> x[i] >> y[i] >> demand[i];
}

} // namespace

TEST(ProblemBuild, IntegralCoordinatesGiveTheReadersMatrix) {
    const std::string path = std::string(VRP_TEST_DATA) + "/CMT06.txt";
    auto read = problem_from_file("CMT06.txt");
    std::vector<double> x, y;
    std::vector<int> demand;
    int capacity = 0, service = 0;
    double max_time = 0;
    coordinates_of(path, x, y, demand, capacity, service, max_time);
    Problem built;
    built.build(x, y, demand, capacity, max_time, service, 555.43, Problem::Rounding::none);
    EXPECT_TRUE(built == *read);
    // Needs its own check because operator== does not compare best costs.
    EXPECT_EQ(built.best_cost(), 555.43);
}

TEST(ProblemBuild, RealCoordinatesAndNearestIntegerRounding) {
    // Legs of 2.5 and 0.5 from the depot; 2 between the customers.
    const std::vector<double> x{0, 1.5, 0.3}, y{0, 2, 0.4};
    // The depot's 9 is deliberate: build() must drop it and report 0.
    const std::vector<int> demand{9, 4, 6};
    Problem exact, rounded;
    exact.build(x, y, demand, 10, 50.5, 3, 0, Problem::Rounding::none);
    rounded.build(x, y, demand, 10, 50.5, 3, 0, Problem::Rounding::nearest_integer);
    EXPECT_DOUBLE_EQ(exact.distance(0, 1), 2.5 + 3);
    EXPECT_DOUBLE_EQ(exact.distance(2, 0), 0.5 + 3);
    // The leg is rounded first and the service time added after, with halves going up: 2.5 becomes
    // 3, plus 3 is 6, and 0.5 becomes 1, plus 3 is 4.
    EXPECT_DOUBLE_EQ(rounded.distance(0, 1), 3 + 3);
    EXPECT_DOUBLE_EQ(rounded.distance(0, 2), 1 + 3);
    EXPECT_DOUBLE_EQ(rounded.distance(1, 2), 2 + 3);
    EXPECT_DOUBLE_EQ(rounded.distance(1, 1), 3);
    EXPECT_EQ(rounded.demand(0), 0);
    EXPECT_EQ(rounded.demand(2), 6);
    EXPECT_EQ(rounded.nCustomers(), 2);
    EXPECT_DOUBLE_EQ(rounded.maxRouteTime(), 50.5);
    EXPECT_EQ(rounded.route_slots(), 16);
}

TEST(ProblemCoordinates, KeptByReadBuildAndCopy) {
    auto read = problem_from(req_test::two_customers());
    ASSERT_TRUE(read->has_coordinates());
    EXPECT_EQ(read->x(2), 6.0);
    EXPECT_EQ(read->y(1), 4.0);
    Problem built;
    // Rounding applies to the legs alone, so 0.5 and 1.5 must come back unrounded.
    built.build({0.5, 1.5}, {2.5, -1}, {0, 3}, 10, 50, 0, 0, Problem::Rounding::nearest_integer);
    EXPECT_EQ(built.x(0), 0.5);
    EXPECT_EQ(built.y(1), -1.0);
    Problem copy(built);
    EXPECT_EQ(copy.x(1), 1.5);
    // The copy held one customer and now takes an instance of two, so assignment has to replace
    // arrays of another size; x(2) did not exist before.
    copy = *read;
    EXPECT_EQ(copy.x(2), 6.0);
    EXPECT_FALSE(Problem().has_coordinates());
}

// Legs computed from the coordinates on demand are the table's, bit for bit,
// under every rounding and for every kind of coordinate (small integers,
// reals, integers beyond 2^25 whose squares are not exact); a copy keeps the
// mode, and instances of either mode compare equal. The automatic mode
// keeps a table up to kTableUpTo customers.
TEST(ProblemDistances, OnDemandLegsEqualTheTablesUnderEveryRounding) {
    // A coordinate is offset + scale * u with u drawn from [0, 1), floored when integral is set.
    // The last kind thus gives whole numbers from 4e7 up to 4.1e7.
    struct Coordinates {
        const char* name;
        double scale, offset;
        bool integral;
    };
    const Coordinates kinds[] = {{"small integers", 1000.0, 0.0, true},
                                 {"reals", 997.3, 0.123, false},
                                 {"metres beyond 2^25", 1e6, 4e7, true}};
    const Problem::Rounding roundings[] = {Problem::Rounding::none,
                                           Problem::Rounding::nearest_integer,
                                           Problem::Rounding::truncate,
                                           Problem::Rounding::one_decimal};
    // Seeded once outside the loops, so each pairing of kind and rounding gets different points
    // while a rerun repeats them.
    std::mt19937 gen(3);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const Coordinates& kind : kinds)
        for (Problem::Rounding rounding : roundings) {
            SCOPED_TRACE(std::string(kind.name) + ", rounding " +
                         std::to_string(static_cast<int>(rounding)));
            std::vector<double> x, y;
            std::vector<int> demand;
            for (int i = 0; i <= 60; i++) {
                double a = kind.offset + kind.scale * unit(gen);
                double b = kind.offset + kind.scale * unit(gen);
                x.push_back(kind.integral ? std::floor(a) : a);
                y.push_back(kind.integral ? std::floor(b) : b);
                // Demands run from 0 to 6, so customers 7, 14 and so on demand nothing.
                demand.push_back(i % 7);
            }
            Problem table, on_demand;
            // The mode is set before build(), and the asserts after it confirm it took effect.
            // Without them, two Problems in the same mode would agree and prove nothing.
            table.distances(Problem::Distances::table);
            on_demand.distances(Problem::Distances::on_demand);
            table.build(x, y, demand, 30, 1e30, 4, 0.0, rounding);
            on_demand.build(x, y, demand, 30, 1e30, 4, 0.0, rounding);
            ASSERT_FALSE(table.distances_on_demand());
            ASSERT_TRUE(on_demand.distances_on_demand());
            const Problem copy(on_demand);
            EXPECT_TRUE(copy.distances_on_demand());
            for (int i = 0; i <= 60; i++)
                for (int j = 0; j <= 60; j++) {
                    // ASSERT_EQ compares doubles exactly, where EXPECT_DOUBLE_EQ would let a
                    // difference of a few last bits pass.
                    ASSERT_EQ(on_demand.distance(i, j), table.distance(i, j)) << i << " " << j;
                    ASSERT_EQ(copy.distance(i, j), table.distance(i, j)) << i << " " << j;
                }
            EXPECT_TRUE(on_demand == table);
            EXPECT_TRUE(copy == on_demand);
            EXPECT_EQ(on_demand.depot_reach(), table.depot_reach());
        }
}

TEST(ProblemDistances, AutomaticModeKeepsATableUpToItsLimitOnly) {
    // Tries the largest count that still keeps a table and the first one beyond it.
    for (int n : {Problem::kTableUpTo, Problem::kTableUpTo + 1}) {
        std::vector<double> x(static_cast<std::size_t>(n) + 1), y(x.size());
        for (int i = 0; i <= n; i++) {
            // Points fill a grid 100 wide, row by row, so distinct indices get distinct places:
            // 101 falls on (1,1).
            x[static_cast<std::size_t>(i)] = i % 100;
            y[static_cast<std::size_t>(i)] = i / 100;
        }
        Problem pbm;
        pbm.build(x, y, std::vector<int>(x.size(), 1), 10, 1e30, 0, 0.0,
                  Problem::Rounding::nearest_integer);
        EXPECT_EQ(pbm.distances_on_demand(), n > Problem::kTableUpTo) << n;
        // From (0,0) to (1,1) is about 1.414, which rounds to 1, and the service time is 0. Both
        // modes must give this.
        EXPECT_EQ(pbm.distance(0, 101), 1.0);
    }
}
